#pragma once

#include "command_channel.h"

namespace vantorix {

// One write sequence: BeginConfig, the transfer, EndConfig. The device
// applies what it received only on EndConfig, so a sequence is done only
// when all three are: the result is BeginConfig's failure (nothing sent
// then), else the transfer's failure, else EndConfig's result. EndConfig
// follows a failed transfer too, so the device leaves its configuration
// state.
template <typename Transfer>
int RunConfigSequence(CommandChannel& channel, Transfer&& transfer)
{
    if (const int begun = channel.BeginConfig(); begun != CommandResult::Ok)
        return begun;
    const int result = transfer();
    const int ended = channel.EndConfig(1);
    return result != CommandResult::Ok ? result : ended;
}

} // namespace vantorix
