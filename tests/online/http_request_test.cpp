/*
 * Tests HttpRequest against servers on the loopback address. cpp-httplib routes give ordinary
 * replies, and raw sockets are used where the exact bytes on the wire or a silent peer matter. The
 * call writes the reply body into the caller's buffer and returns its length, returns 0 when no
 * reply arrived, and returns -1 when the request could not be prepared. The optional outcome
 * records the HTTP status and the last error, which the tests compare with libcurl's CURLE codes.
 * When no server is reached, the marker NO_LINK_SERVER is written into the buffer.
 */
#include "online/http_request.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "loopback_server.h"

namespace vantorix {
namespace {

using testing::LoopbackServer;
using testing::LoopbackSocket;

class HttpRequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A proxy set for the machine must not stand between the test and its server.
        ::setenv("no_proxy", "127.0.0.1", 1);
        ::setenv("NO_PROXY", "127.0.0.1", 1);
    }

    // Sends and returns what the call gave, the body as text.
    struct Reply {
        int result;
        std::string body;
        HttpOutcome outcome;
    };
    Reply send(std::string_view method, const std::string& url, std::string_view body = {},
               std::size_t bound = 4096, const HttpSettings& settings = {})
    {
        // Zero-filled, so when the call returns 0, any marker it wrote ends at the first zero and
        // strlen finds its length.
        std::vector<char> output(bound, '\0');
        Reply reply{};
        // Views the text as bytes without copying; the string stays alive because it is the
        // caller's argument.
        const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size());
        reply.result = HttpRequest(method, url, bytes, output, ExplicitProxy::Off, settings, &reply.outcome);
        // A positive result is the body length, which may include zero bytes. Otherwise the text
        // up to the first zero is taken, which gives an empty body for a -1 that wrote nothing.
        reply.body.assign(output.data(), reply.result > 0 ? static_cast<std::size_t>(reply.result) : std::strlen(output.data()));
        return reply;
    }
};

TEST_F(HttpRequestTest, AnyStatusReturnsItsBodyAndMethodsAreTakenInAnyCase)
{
    LoopbackServer server;
    std::string seenMethod;
    // Each handler records the method it saw, so the test can check that lowercase and mixed-case
    // names go out in capitals.
    server.routes().Get("/page", [&](const httplib::Request& request, httplib::Response& response) {
        seenMethod = request.method;
        response.set_content("found", "text/plain");
    });
    server.routes().Get("/missing", [&](const httplib::Request& request, httplib::Response& response) {
        seenMethod = request.method;
        response.status = 404;
        response.set_content("not here", "text/plain");
    });
    server.routes().Post("/echo", [&](const httplib::Request& request, httplib::Response& response) {
        seenMethod = request.method;
        response.set_content("got " + request.body, "text/plain");
    });
    server.start();

    // The result is the body length: 5 for found, 8 for not here and 7 for got a=1. A 404 still
    // returns its body, with status 404 in the outcome.
    struct Row {
        const char* method;
        const char* path;
        const char* body;
        int result;
        const char* reply;
        long status;
        const char* seen;
    } rows[] = {
        {"get", "page", "", 5, "found", 200, "GET"},
        {"GET", "missing", "", 8, "not here", 404, "GET"},
        {"pOsT", "echo", "a=1", 7, "got a=1", 200, "POST"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.method) + " " + row.path);
        // Cleared so that a request that reached no handler cannot pass on the previous row's
        // method.
        seenMethod.clear();
        const Reply reply = send(row.method, server.url() + row.path, row.body);
        EXPECT_EQ(reply.result, row.result);
        EXPECT_EQ(reply.body, row.reply);
        EXPECT_EQ(reply.outcome.status, row.status);
        EXPECT_EQ(seenMethod, row.seen);
    }
}

TEST_F(HttpRequestTest, RequestsThatCannotBePreparedGiveMinusOneAndTheirError)
{
    // An empty URL fails as kHttpErrorEmptyUrl, and PUT or an empty method fail as
    // kHttpErrorBadMethod, all before anything is sent.
    const struct {
        const char* method;
        const char* url;
        int lastError;
    } rows[] = {
        {"GET", "", kHttpErrorEmptyUrl},
        {"PUT", "http://127.0.0.1/", kHttpErrorBadMethod},
        {"", "http://127.0.0.1/", kHttpErrorBadMethod},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.method) + " '" + row.url + "'");
        const Reply reply = send(row.method, row.url);
        EXPECT_EQ(reply.result, -1);
        EXPECT_EQ(reply.outcome.lastError, row.lastError);
        // A -1 leaves the zeroed buffer as it was, so the body reads as empty.
        EXPECT_EQ(reply.body, "");
    }
}

// The raw request as the server received it: the header lines go out
// exactly as written.
TEST_F(HttpRequestTest, PostCarriesItsHeaderLinesAsWrittenAndTheZeroOfItsBody)
{
    int port = 0;
    // A listening socket on a free port, with the port reported back; the thread below plays the
    // server by hand.
    UniqueFd listener = LoopbackSocket(true, &port);
    std::string received;
    std::thread server([&] {
        UniqueFd connection(::accept(listener.get(), nullptr, nullptr));
        // find gives the start of the blank line, so the first + 4 skips CRLFCRLF and the second +
        // 4 is the body length. The loop also ends if the peer closes or recv fails.
        std::array<char, 4096> chunk{};
        // Until the end of the headers and the four body bytes.
        while (received.find("\r\n\r\n") == std::string::npos ||
               received.size() < received.find("\r\n\r\n") + 4 + 4) {
            const ssize_t n = ::recv(connection.get(), chunk.data(), chunk.size(), 0);
            if (n <= 0)
                break;
            received.append(chunk.data(), static_cast<std::size_t>(n));
        }
        // Connection: close and an exact Content-Length let the client finish without waiting for
        // more.
        const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
        ::send(connection.get(), answer.data(), answer.size(), MSG_NOSIGNAL);
    });
    // The body is four bytes with a trailing zero, so the test shows it is sent by length rather
    // than cut at the zero.
    const std::string body("a=1\0", 4);
    const Reply reply = send("POST", "http://127.0.0.1:" + std::to_string(port) + "/api/updates", body);
    // Joined before checking, so received is complete and no longer written by the thread.
    server.join();

    EXPECT_EQ(reply.result, 2);
    EXPECT_EQ(reply.body, "ok");
    EXPECT_TRUE(received.starts_with("POST /api/updates HTTP/1.1\r\n")) << received;
    // The library's own spacing would give Content-Length: 4, which must be absent; the line goes
    // out without the space, as written.
    EXPECT_NE(received.find("\r\nContent-Length:4\r\n"), std::string::npos) << received;
    EXPECT_EQ(received.find("Content-Length: 4"), std::string::npos) << received;
    EXPECT_NE(received.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
    EXPECT_NE(received.find("\r\nAccept:application/prs.Orbex.v1+json\r\n"), std::string::npos);
    EXPECT_EQ(received.substr(received.size() - 4), body);
}

TEST_F(HttpRequestTest, ServerThatIsNotReachedGivesTheNoLinkResult)
{
    int port = 0;
    {
        // A port that was free a moment ago and has no listener now.
        UniqueFd closed = LoopbackSocket(false, &port);
    }
    // A refused connection, a text that is not a URL and an unsupported scheme all count as no
    // link.
    const std::vector<std::string> urls = {
        "http://127.0.0.1:" + std::to_string(port) + "/api/updates",
        "not a url at all",
        "ftp://127.0.0.1/file",
    };
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        const Reply reply = send("POST", url, "a=1");
        EXPECT_EQ(reply.result, 0);
        EXPECT_EQ(reply.body, "NO_LINK_SERVER");
    }
    // A buffer shorter than the marker takes as much of it as fits.
    std::array<char, 4> small{};
    // Four bytes hold NO_L with no terminating zero, which is why the comparison uses the full
    // array size.
    EXPECT_EQ(HttpRequest("GET", urls[0], {}, small, ExplicitProxy::Off, {}), 0);
    EXPECT_EQ(std::string(small.data(), small.size()), "NO_L");
}

TEST_F(HttpRequestTest, BodyIsCutAtTheCallersBuffer)
{
    LoopbackServer server;
    server.routes().Get("/large", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(200000, 'x'), "text/plain");
    });
    server.start();

    // One spare byte past the 100 passed in holds # as a guard. It must survive, showing that
    // nothing was written beyond the span.
    std::vector<char> output(101, '\0');
    output[100] = '#';
    const int result = HttpRequest("GET", server.url() + "large", {}, std::span(output).first(100),
                                   ExplicitProxy::Off, {});
    // 200000 bytes arrive, but the result counts only the 100 kept.
    EXPECT_EQ(result, 100);
    EXPECT_EQ(std::string(output.data(), 100), std::string(100, 'x'));
    EXPECT_EQ(output[100], '#');
}

TEST_F(HttpRequestTest, ServerThatNeverAnswersEndsAtTheTimeOut)
{
    int port = 0;
    // The socket listens but never accepts or reads, so the connection is made and the request
    // goes out with no answer.
    UniqueFd silent = LoopbackSocket(true, &port);
    HttpSettings settings;
    // A short total time-out keeps the test quick; the ten-second bound below only catches a call
    // that ignores it.
    settings.totalTimeout = std::chrono::milliseconds(300);

    const auto started = std::chrono::steady_clock::now();
    const Reply reply = send("GET", "http://127.0.0.1:" + std::to_string(port) + "/", {}, 64, settings);
    const auto took = std::chrono::steady_clock::now() - started;

    EXPECT_EQ(reply.result, 0);
    EXPECT_EQ(reply.body, ""); // sent, so no "NO_LINK_SERVER": the answer never came
    EXPECT_EQ(reply.outcome.lastError, CURLE_OPERATION_TIMEDOUT);
    EXPECT_LT(took, std::chrono::seconds(10));
}

TEST_F(HttpRequestTest, StopRequestEndsAWaitingRequest)
{
    int port = 0;
    UniqueFd silent = LoopbackSocket(true, &port);
    std::vector<char> output(64, '\0');
    HttpOutcome outcome;
    const auto started = std::chrono::steady_clock::now();
    // The stop callback returns true from the start, so the wait is abandoned with
    // CURLE_ABORTED_BY_CALLBACK instead of running to a time-out.
    const int result = HttpRequest("GET", "http://127.0.0.1:" + std::to_string(port) + "/", {}, output,
                                   ExplicitProxy::Off, {}, &outcome, [] { return true; });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(outcome.lastError, CURLE_ABORTED_BY_CALLBACK);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

// A 301, 302 or 303 keeps the POST, its body and its length line: the
// library would otherwise send a GET that announces 42 bytes and sends none.
TEST_F(HttpRequestTest, RedirectedPostStaysAPostWithItsBody)
{
    LoopbackServer server;
    std::vector<std::string> seen;
    // The number in the path becomes the redirect status, so one route serves all five codes.
    server.routes().Post(R"(/from/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
        response.set_redirect("/to", std::stoi(request.matches[1].str()));
    });
    server.routes().Post("/to", [&](const httplib::Request& request, httplib::Response& response) {
        seen.push_back("POST " + request.get_header_value("Content-Length") + " " + request.body);
        response.set_content("{}", "application/json");
    });
    // Records any GET that reaches /to, so a redirect turned into a GET would show up in seen.
    server.routes().Get("/to", [&](const httplib::Request& request, httplib::Response& response) {
        seen.push_back("GET " + request.get_header_value("Content-Length"));
        response.set_content("{}", "application/json");
    });
    server.start();
    for (const int status : {301, 302, 303, 307, 308}) {
        SCOPED_TRACE(status);
        seen.clear();
        const Reply reply = send("POST", server.url() + "from/" + std::to_string(status), "a=1");
        EXPECT_EQ(reply.body, "{}");
        EXPECT_EQ(reply.outcome.status, 200);
        // Exactly one request reaches /to for every status, including 307 and 308: a POST with
        // Content-Length 3 and body a=1.
        EXPECT_EQ(seen, std::vector<std::string>{"POST 3 a=1"});
    }
}

// A certificate made for this test: issued by nobody the machine trusts.
class SelfSignedServerTest : public HttpRequestTest {
protected:
    void SetUp() override
    {
        HttpRequestTest::SetUp();
        // mkdtemp replaces the XXXXXX in the buffer and creates a new, uniquely named folder.
        std::string pattern = (std::filesystem::temp_directory_path() / "vantorix-tls-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                                    "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
                                    (m_folder / "key.pem").string() + "' -out '" +
                                    (m_folder / "cert.pem").string() + "' >/dev/null 2>&1";
        // Without a working openssl tool the tests are skipped instead of failing.
        if (std::system(command.c_str()) != 0)
            GTEST_SKIP() << "openssl could not make a certificate; the certificate check is not tested";
    }
    void TearDown() override
    {
        // Errors are ignored so that cleanup, even after a skipped setup, cannot fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    std::filesystem::path m_folder;
};

TEST_F(SelfSignedServerTest, IsRefusedUnlessCertificateCheckingIsOff)
{
    LoopbackServer server((m_folder / "cert.pem").string(), (m_folder / "key.pem").string());
    ASSERT_TRUE(server.valid());
    server.routes().Post("/api/updates", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("{}", "application/json");
    });
    server.start();

    // url("https") gives the secure address. With checking on, the failed verification counts as
    // no link and writes the marker.
    const Reply checked = send("POST", server.url("https") + "api/updates", "a=1");
    EXPECT_EQ(checked.result, 0);
    EXPECT_EQ(checked.body, "NO_LINK_SERVER");
    EXPECT_EQ(checked.outcome.lastError, CURLE_PEER_FAILED_VERIFICATION);

    HttpSettings trusting;
    trusting.checkCertificate = false;
    const Reply unchecked = send("POST", server.url("https") + "api/updates", "a=1", 4096, trusting);
    EXPECT_EQ(unchecked.result, 2);
    EXPECT_EQ(unchecked.body, "{}");
}

// What was sent over a secure link is never sent again in the clear.
TEST_F(SelfSignedServerTest, RedirectFromHttpsToHttpIsRefused)
{
    LoopbackServer plain;
    int plainRequests = 0;
    plain.routes().Post("/api/updates", [&](const httplib::Request&, httplib::Response& response) {
        ++plainRequests;
        response.set_content("{}", "application/json");
    });
    plain.start();
    LoopbackServer secure((m_folder / "cert.pem").string(), (m_folder / "key.pem").string());
    ASSERT_TRUE(secure.valid());
    secure.routes().Post("/api/updates", [&](const httplib::Request&, httplib::Response& response) {
        // The secure server sends the POST on to the plain server's address.
        response.set_redirect(plain.url() + "api/updates", 302);
    });
    secure.routes().Post("/secure", [&](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(secure.url("https") + "api/ok", 302);
    });
    secure.routes().Post("/api/ok", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("{}", "application/json");
    });
    secure.start();
    HttpSettings trusting;
    trusting.checkCertificate = false;

    const Reply refused = send("POST", secure.url("https") + "api/updates", "a=1", 4096, trusting);
    // The redirect is not followed: the 302 status is kept, the error is
    // CURLE_UNSUPPORTED_PROTOCOL, and the plain handler never ran.
    EXPECT_EQ(refused.outcome.lastError, CURLE_UNSUPPORTED_PROTOCOL);
    EXPECT_EQ(refused.outcome.status, 302);
    EXPECT_EQ(plainRequests, 0);
    // From HTTPS to HTTPS is followed.
    EXPECT_EQ(send("POST", secure.url("https") + "secure", "a=1", 4096, trusting).body, "{}");
}

} // namespace
} // namespace vantorix
