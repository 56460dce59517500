// The program's side of the companion against the real companion and a real
// sound server: the link starts it, it answers the start commands, and the
// level data of a 1 kHz tone reaches the link's signals.
#include "app/audio_capture_link.h"

#include "sound_server_fixture.h"
#include "test_locations.h"

namespace vantorix::audio_capture {
namespace {

using AudioCaptureLinkTest = SoundServerFixture;
using State = app::AudioCaptureLink::State;

TEST_F(AudioCaptureLinkTest, StartsTheCompanionAndHandsOnItsLevels)
{
    adoptEnvironment();
    app::AudioCaptureLink link(m_connection, QString::fromUtf8(VANTORIX_AUDIO_CAPTURE));
    QList<int> bands;
    QObject::connect(&link, &app::AudioCaptureLink::levels, [&](const QList<int>& b) { bands = b; });
    link.sendStyleColour({9, 1, 0});
    link.contact(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.state() == State::Running; }, kStartTimeoutMs))
        << static_cast<int>(link.state());
    ASSERT_NO_FATAL_FAILURE(playTone());
    const int band = *bandOf(kToneHz);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return bands.size() == kLevelCount && loudestIndex(bands) == band && bands[band] > kFullScale / 2; },
        kStartTimeoutMs));

    // Closing: 2, 4, 5, and the companion it started is gone.
    link.stop();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !m_connection.interface()->isServiceRegistered(QLatin1String(kService)).value(); },
        kStartTimeoutMs));
    EXPECT_EQ(link.state(), State::Idle);
}

TEST_F(AudioCaptureLinkTest, NoSoundServerIsToldApart)
{
    // The companion runs, but the sound server it is pointed at is not there.
    m_env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + m_dir.filePath(QStringLiteral("nowhere")));
    ASSERT_NO_FATAL_FAILURE(startCompanion());
    app::AudioCaptureLink link(m_connection);
    link.contact(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return link.state() == State::NoSoundServer; }, kStartTimeoutMs))
        << static_cast<int>(link.state());
}

TEST_F(AudioCaptureLinkTest, MissingCompanionIsToldApart)
{
    app::AudioCaptureLink link(m_connection, m_dir.filePath(QStringLiteral("no-such-program")));
    link.contact(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return link.state() == State::NoCompanion; }, kStartTimeoutMs));
}

} // namespace
} // namespace vantorix::audio_capture
