/*
 * Holds the audio lighting document in memory. Its "Device" member comes from the user copy or,
 * failing that, from the default copy. The style set is reread or replaced on every load, write
 * and restore, so it always matches the document.
 */
#include "audio_document.h"

#include <system_error>

#include "profiles/json_file.h"
#include "profiles/user_json_file.h"

namespace vantorix {
namespace {

constexpr char kDeviceKey[] = "Device";

Json::Value deviceOf(const Json::Value& file)
{
    return file.isObject() ? file[kDeviceKey] : Json::Value();
}

} // namespace

AudioDocument::AudioDocument(std::filesystem::path userFile, std::filesystem::path defaultFile)
    : m_userFile(std::move(userFile)), m_defaultFile(std::move(defaultFile))
{
}

void AudioDocument::seedFromDefault()
{
    const Json::Value defaults = readjsonFile(m_defaultFile);
    std::error_code ignored;
    // Makes the user folder so the copy can be written on a first run; a failure to create it is
    // not reported.
    std::filesystem::create_directories(m_userFile.parent_path(), ignored);
    if (!defaults.isNull())
        writejsonFile(m_userFile, defaults);
    m_document = deviceOf(defaults);
}

void AudioDocument::LoadAudioDocument()
{
    // An unreadable user copy is set aside rather than written over.
    const std::optional<Json::Value> user = readUserJsonFile(m_userFile);
    // A readable user copy with the member is used as is. A readable copy without it is replaced
    // by the default copy. An unreadable one stays on disk while only the default is read into
    // memory.
    if (user && user->isObject() && user->isMember(kDeviceKey))
        m_document = (*user)[kDeviceKey];
    else if (user)
        seedFromDefault();
    else
        m_document = deviceOf(readjsonFile(m_defaultFile));
    m_styles = ReadAudioStyleSet(m_document);
}

bool AudioDocument::WriteAudioStyleSet(const AudioStyleSet& set)
{
    vantorix::WriteAudioStyleSet(set, m_document);
    m_styles = set;
    // The file is read again rather than rebuilt, so members other than "Device" survive. The
    // document and set in memory are already updated even when this returns false.
    std::optional<Json::Value> file = readUserJsonFile(m_userFile);
    if (!file)
        return false;
    if (!file->isObject())
        *file = Json::Value(Json::objectValue);
    (*file)[kDeviceKey] = m_document;
    return writejsonFile(m_userFile, *file);
}

void AudioDocument::RestoreAudioDefaults()
{
    seedFromDefault();
    m_styles = ReadAudioStyleSet(m_document);
}

} // namespace vantorix
