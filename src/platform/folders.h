#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vantorix {

// The user's home folder: $HOME when it is an absolute path, else the
// password database's entry for the user; empty when neither is known
// (never a shared folder such as /tmp).
std::filesystem::path HomeFolder();

// Why the program must not use the user's data, config and state folders:
// empty when each is a folder of the user's own that nobody else may change
// (as the rules for $XDG_RUNTIME_DIR ask); else one sentence naming the
// folder. Every program calls it before it reads or writes a file there: a
// folder someone else owns or may write could hold links that turn our
// writes onto other files.
std::string UserFoldersProblem();

// The user's data: $XDG_DATA_HOME/Vantorix/ (default ~/.local/share/Vantorix/),
// created when missing (private to the user when new). Empty when no home
// folder is known.
std::filesystem::path UserDataFolder();

// What the user's programs keep between runs that is neither data nor
// settings: $XDG_STATE_HOME/Vantorix/ (default ~/.local/state/Vantorix/),
// created when missing.
std::filesystem::path UserStateFolder();

// The user's settings: $XDG_CONFIG_HOME/Vantorix/ (default ~/.config/Vantorix/),
// created when missing.
std::filesystem::path UserConfigFolder();

// The read-only default data: DefaultData/ beside the executable, else the
// installed share/vantorix/DefaultData/.
std::filesystem::path DefaultDataFolder();

// The skin (layouts, style sheet, images, language files): skin/ beside the
// executable, else the installed share/vantorix/skin/.
std::filesystem::path SkinFolder();

// The folder that holds the running executable.
std::filesystem::path ExecutableFolder();

// True for a plain file name taken from a document or a device: not empty,
// no path separator, not "." or "..", no control characters, bounded length.
bool IsPlainFileName(std::string_view name);

} // namespace vantorix
