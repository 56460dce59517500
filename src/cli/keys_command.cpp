/*
 * Implements the `keys` command: `keys show` prints every key position that has a name, with its
 * current assignment, as tab-separated lines or as a JSON array, and `keys set` gives one key a
 * new assignment. RunKeys checks the shape of the arguments and runs useKeys either on a device
 * folder's files or on the attached device; useKeys reads the device's key list and passes it to
 * showKeys or setKey. A set finds the key by number or name and the assignment through the name
 * tables, gun keys, the closed key, macro names and finally a keyboard chord. It stores the list
 * in the profile and writes it only where a device channel is open.
 */
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include <json/writer.h>

#include "cli/cli_commands.h"
#include "cli/cli_output.h"
#include "cli/device_session.h"
#include "cli/offline_device.h"
#include "devices/device_keys.h"
#include "devices/quillon_mouse_device.h"
#include "profiles/function_tables.h"
#include "profiles/key_tables.h"

namespace vantorix::cli {

namespace {

// One character by design: keyboardChord steps past it with a single +1, and joined puts it
// between the pieces of a name.
constexpr char kJoin = '+';

// The tables whose names `keys set` takes, in the order they are searched:
// a name the editor shows for several assignments means the first.
struct NamedTable {
    std::span<const KeyName> rows;
    // When true, the table is skipped for any device whose key page is not Mouse.
    bool mouseOnly;
};
// findAssignment returns the first row whose name matches, so a name found in an earlier table
// never reaches the later ones; KeyTable is searched last of all.
const NamedTable kNamedTables[] = {
    {MouseButtonTable, false}, {DpiActionTable, true},      {MediaTable, false},
    {SystemTable, false},      {CombinationKeyTable, false}, {KeyTable, false},
};

// Returns nothing, so each caller returns its own exit code after calling it.
void fail(const std::string& message)
{
    std::fprintf(CliErr(), "vantorix-cli: keys: %s\n", message.c_str());
}

// Pieces "Ctrl" and "C" give "Ctrl+C"; a name with no pieces gives the empty string, which callers
// read as no name.
std::string joined(const AssignmentName& name)
{
    std::string text;
    for (const NamePiece& piece : name.pieces) {
        if (!text.empty())
            text += kJoin;
        text += piece.text;
    }
    return text;
}

// The text key that names logical key `key` of the device.
std::string keyName(KeyPage page, std::size_t key)
{
    // Mouse positions are named from the mouse device's button name table, and a position past its
    // end gets the empty name. Keyboard positions take the name of their factory assignment.
    if (page == KeyPage::Mouse)
        return key < CQuillonMouseDevice::kButtonNameKeys.size() ? CQuillonMouseDevice::kButtonNameKeys[key] : "";
    return joined(keyboardFactoryName(key));
}

std::optional<std::size_t> parseNumber(const std::string& text)
{
    // Only one to four decimal digits count as a number, so stoul below cannot throw or overflow.
    // "", "12a" and "12345" are no number and fall through to the name search in findKey.
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return static_cast<std::size_t>(std::stoul(text));
}

// A key by its logical number or the text key that names it.
std::optional<std::size_t> findKey(const DeviceKeys& keys, const std::string& wanted)
{
    // A number is never also tried as a name: on a device with 10 keys, "12" finds nothing even if
    // some key's name were "12".
    if (const std::optional<std::size_t> number = parseNumber(wanted))
        return *number < keys.keys.size() ? number : std::nullopt;
    // Positions with an empty name are skipped, so an empty `wanted` never matches a position that
    // has no key.
    for (std::size_t key = 0; key < keys.keys.size(); ++key)
        if (const std::string name = keyName(keys.page, key); !name.empty() && name == wanted)
            return key;
    return std::nullopt;
}

// Keyboard keys joined by "+" (modifiers and one key, as `keys show` writes
// them); the longest name that fits is taken at each place, since some key
// names hold a "+" themselves.
std::optional<KeyAssignment> keyboardChord(std::string_view text)
{
    // An empty text, or one ending in the separator such as "Ctrl+", is refused before parsing
    // starts.
    if (text.empty() || text.back() == kJoin)
        return std::nullopt;
    // The chord starts with the keyboard-key kind and both bytes zero. Only KeyTable rows of that
    // same kind can match.
    KeyAssignment chord{kindByte(KeyKind::KeyboardKey), 0, 0};
    std::size_t at = 0;
    while (at < text.size()) {
        const KeyName* best = nullptr;
        for (const KeyName& row : KeyTable) {
            if (row.assignment.kind != chord.kind || !text.substr(at).starts_with(row.name))
                continue;
            const std::size_t end = at + row.name.size();
            // A name counts only if it ends at the end of the text or just before a "+". With
            // table names "A" and "A+B", the text "A+B+C" takes "A+B" first, then "C".
            if ((end == text.size() || text[end] == kJoin) && (!best || row.name.size() > best->name.size()))
                best = &row;
        }
        // Rows whose second byte is zero act as modifiers. A chord may hold at most one row with a
        // non-zero second byte, so "A+B" is refused when both are such keys.
        if (!best || (best->assignment.second != 0 && chord.second != 0))
            return std::nullopt;
        // Modifier bits are combined with OR, so naming the same modifier twice sets the same bits
        // again.
        chord.first |= best->assignment.first;
        if (best->assignment.second != 0)
            chord.second = best->assignment.second;
        // Skips the name and the "+" after it, but adds no skip at the end of the text. Because a
        // trailing "+" was refused, `at` lands exactly on text.size() and the loop ends.
        at += best->name.size() + (at + best->name.size() < text.size() ? 1 : 0);
    }
    return chord;
}

// An assignment by the name the key editor shows for it, or a macro's name.
std::optional<KeyAssignment> findAssignment(const DeviceKeys& keys, const std::string& wanted)
{
    // Lookup order: the named tables (DPI actions only on a mouse), mouse gun keys by their index,
    // the closed-key name, macro names by their index, and then a chord. A macro whose name
    // matches anything earlier in this order cannot be chosen by name.
    for (const NamedTable& table : kNamedTables) {
        if (table.mouseOnly && keys.page != KeyPage::Mouse)
            continue;
        for (const KeyName& row : table.rows)
            if (row.name == wanted)
                return row.assignment;
    }
    if (keys.page == KeyPage::Mouse)
        for (std::size_t gun = 0; gun < kGunKeyNames.size(); ++gun)
            if (kGunKeyNames[gun] == wanted)
                return KeyAssignment{kindByte(KeyKind::GunKey), static_cast<std::uint8_t>(gun), 0};
    // The closed key is the keyboard kind with both bytes zero, the same value an empty chord
    // would start from.
    if (wanted == kClosedKeyName)
        return KeyAssignment{kindByte(KeyKind::KeyboardKey), 0, 0};
    for (std::size_t macro = 0; macro < keys.macroNames.size(); ++macro)
        if (keys.macroNames[macro] == wanted)
            return KeyAssignment{kindByte(KeyKind::Macro), static_cast<std::uint8_t>(macro), 0};
    return keyboardChord(wanted);
}

// Writes two-space indented JSON with UTF-8 characters left as they are, followed by a newline, to
// the tool's output stream.
void print(const Json::Value& document)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    builder["emitUTF8"] = true;
    std::ostringstream text;
    std::unique_ptr<Json::StreamWriter>(builder.newStreamWriter())->write(document, &text);
    text << '\n';
    std::fputs(text.str().c_str(), CliOut());
}

// In JSON, each row also carries the raw kind, first and second bytes. "factory" is true when the
// assignment equals the key's default. Both modes return kExitOk.
int showKeys(const DeviceKeys& keys, bool json)
{
    Json::Value list(Json::arrayValue);
    for (std::size_t key = 0; key < keys.keys.size(); ++key) {
        const std::string name = keyName(keys.page, key);
        // Positions the device has no key for have no name.
        if (name.empty())
            continue;
        const KeyAssignmentEntry& entry = keys.keys[key];
        const std::string assigned = joined(assignmentName(entry.assignment, keys.page, keys.macroNames));
        if (!json) {
            std::fprintf(CliOut(), "%zu\t%s\t%s\n", key, name.c_str(), assigned.c_str());
            continue;
        }
        Json::Value row;
        row["key"] = static_cast<Json::UInt>(key);
        row["name"] = name;
        // No name fits: the key shows what it showed before.
        row["assignment"] = assigned.empty() ? Json::Value() : Json::Value(assigned);
        for (std::uint8_t byte : {entry.assignment.kind, entry.assignment.first, entry.assignment.second})
            row["bytes"].append(byte);
        row["factory"] = entry.assignment == entry.defaultAssignment;
        list.append(row);
    }
    if (json)
        print(list);
    return kExitOk;
}

// `keys` is taken by value so that it can be edited and handed to storeKeyList. The key, the
// assignment and the left-button rule are checked before anything is stored.
int setKey(CQuillonUSBDevice& device, DeviceKeys keys, const std::string& wantedKey, const std::string& wanted)
{
    const std::optional<std::size_t> key = findKey(keys, wantedKey);
    if (!key) {
        fail("no key " + wantedKey + " on this device; keys show lists them");
        return kExitFailed;
    }
    const std::optional<KeyAssignment> assignment = findAssignment(keys, wanted);
    if (!assignment) {
        fail("no assignment named " + wanted + " for this device");
        return kExitFailed;
    }
    // Giving the only left-button key the left button again is allowed; any other assignment to it
    // is refused.
    if (IsOnlyLeftButton(keys, *key) && *assignment != kLeftButton) {
        fail(wantedKey + " is the only key with the left button; it cannot be changed");
        return kExitFailed;
    }
    // A copy of the list before the edit, kept so the profile can be put back if the device
    // refuses the macros.
    const std::vector<KeyAssignmentEntry> before = keys.keys;
    keys.keys[*key].assignment = *assignment;
    storeKeyList(device, keys.keys);
    // The profile is stored first. With no open channel, as for a device folder's files, the
    // stored profile is the whole result.
    if (!device.channel().isOpen())
        return kExitOk;
    const KeySaveResult written = SaveKeysToDevice(device);
    if (written.macrosDoNotFit()) {
        // Nothing was written: the profile keeps what it had.
        storeKeyList(device, before);
        fail("the macros do not fit into the device (" + std::to_string(written.macros) + ")");
        return kExitFailed;
    }
    if (!written.written()) {
        fail("saved in the profile, but writing the keys to the device failed");
        return kExitFailed;
    }
    return kExitOk;
}

// The lambda in RunKeys captures the caller's `options`, not the trimmed copy, so the indices here
// always mean 0 action, 1 device, 2 key and 3 assignment.
int useKeys(CQuillonUSBDevice& device, const CliOptions& options)
{
    const std::optional<DeviceKeys> keys = deviceKeys(device);
    if (!keys) {
        fail(options.arguments[1] + " has no keys to assign");
        return kExitFailed;
    }
    if (options.arguments[0] == "show")
        return showKeys(*keys, options.json);
    return setKey(device, *keys, options.arguments[2], options.arguments[3]);
}

} // namespace

int RunKeys(const CliOptions& options, HidBackend* backend)
{
    const std::vector<std::string>& args = options.arguments;
    // `show` must have exactly two arguments. `set` must have exactly four and no --json, since it
    // prints nothing. args[0] is read without a size check, so the caller must pass at least one
    // argument.
    const bool show = args[0] == "show" && args.size() == 2;
    const bool set = args[0] == "set" && args.size() == 4 && !options.json;
    if (!show && !set) {
        std::fprintf(CliErr(), "vantorix-cli: keys: use keys show <device> [--json] or keys set <device> <key> <assignment>\n");
        return kExitUsage;
    }
    const DeviceUse use = [&options](CQuillonUSBDevice& device) { return useKeys(device, options); };
    // A folder name edits the files the window uses, with no device written.
    if (IsDeviceFolderName(args[1]))
        return RunWithDeviceFiles(args[1], use);
    // The device is the command's second argument.
    CliOptions onDevice = options;
    // Removing the action leaves the device first, as RunDeviceCommand expects.
    onDevice.arguments.erase(onDevice.arguments.begin());
    return RunDeviceCommand(onDevice, *backend, use);
}

} // namespace vantorix::cli
