#pragma once

#include <filesystem>

#include <json/value.h>

#include "audio_style_set.h"

namespace vantorix {

// "AudioFile.json": {"Device": {"AudioLightInfo": {...}}}. The user copy
// lives in the user data folder; the default copy comes with the program and
// seeds the user copy when that yields nothing.
class AudioDocument {
public:
    static constexpr char kFileName[] = "AudioFile.json";

    AudioDocument(std::filesystem::path userFile, std::filesystem::path defaultFile);

    // The user copy's "Device" member; when the user copy has none (missing,
    // unreadable, no member), the default copy is written to the user path
    // and its "Device" member taken. Then the style set is read.
    void LoadAudioDocument();
    // Writes the set into the document and the document into the user copy
    // (its "Device" member replaced); false when the file could not be
    // written (the failure has been reported to the user).
    bool WriteAudioStyleSet(const AudioStyleSet& set);
    // The default copy becomes the user copy again; document and set reload.
    void RestoreAudioDefaults();

    const AudioStyleSet& styles() const { return m_styles; }
    const Json::Value& document() const { return m_document; }
    const std::filesystem::path& userFile() const { return m_userFile; }

private:
    void seedFromDefault();

    std::filesystem::path m_userFile;
    std::filesystem::path m_defaultFile;
    Json::Value m_document;
    AudioStyleSet m_styles;
};

} // namespace vantorix
