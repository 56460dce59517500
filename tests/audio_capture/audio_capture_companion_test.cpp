// The companion against a real sound server: a 1 kHz tone played into the
// null sink must peak in its band in the level data received over the bus.
#include "sound_server_fixture.h"

namespace vantorix::audio_capture {
namespace {

using AudioCaptureCompanion = SoundServerFixture;

TEST_F(AudioCaptureCompanion, ToneInTheNullSinkPeaksInItsBand)
{
    ASSERT_NO_FATAL_FAILURE(startCompanion());
    for (Command c : kStartCommands)
        ASSERT_EQ(command(m_connection, c), kDone) << static_cast<int>(c);
    ASSERT_NO_FATAL_FAILURE(playTone());

    const int expectedBand = *bandOf(kToneHz);
    const int expectedBin = static_cast<int>(std::lround(kToneHz / kBinHz));
    // Frames of silence come first (the null sink runs before the tone).
    const bool peaked = QTest::qWaitFor(
        [&] {
            return m_receiver.bands && m_receiver.spectrum && loudestIndex(*m_receiver.bands) == expectedBand
                && std::abs(loudestIndex(*m_receiver.spectrum) - expectedBin) <= 1
                && (*m_receiver.bands)[expectedBand] > kFullScale / 2;
        },
        kStartTimeoutMs);
    ASSERT_TRUE(peaked) << "frames received: " << m_receiver.frames;
    // Far from the tone the spectrum stays low.
    EXPECT_LT((*m_receiver.bands)[5], (*m_receiver.bands)[expectedBand] / 2);

    for (Command c : kStopCommands)
        EXPECT_EQ(command(m_connection, c), kDone) << static_cast<int>(c);
    EXPECT_TRUE(m_companion->process().waitForFinished(kStartTimeoutMs)) << "the companion does not quit on 5";
    EXPECT_EQ(m_companion->process().exitCode(), 0);
}

TEST_F(AudioCaptureCompanion, OnlyTheProgramMayCommandIt)
{
    ASSERT_NO_FATAL_FAILURE(startCompanion());
    QDBusConnection stranger = QDBusConnection::connectToBus(m_busAddress, QStringLiteral("stranger"));
    ASSERT_TRUE(stranger.isConnected());
    EXPECT_EQ(command(stranger, Command::Quit), kRefused);
    EXPECT_EQ(command(m_connection, Command::Register), kDone);
    EXPECT_EQ(command(m_connection, static_cast<Command>(kCommandCount)), kRefused);
}

TEST_F(AudioCaptureCompanion, QuitsWhenTheProgramLeavesTheBus)
{
    ASSERT_NO_FATAL_FAILURE(startCompanion());
    ASSERT_EQ(command(m_connection, Command::Register), kDone);
    // The last handle goes, so the connection really closes.
    m_connection = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(QStringLiteral("program"));
    EXPECT_TRUE(m_companion->process().waitForFinished(kStartTimeoutMs));
}

} // namespace
} // namespace vantorix::audio_capture

