#pragma once
// Shared by the sound tests: WAV files built byte by byte (so broken ones can be made too), a
// sound device on the offline output whose mixer runs only when the test renders it, and a
// way to watch the log.

#include "platform/DebugOutput.h"
#include "platform/audio/AudioDevice.h"
#include "sound/SoundDevice.h"
#include "tests/platform/TempDirectory.h"

#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace sound_test {

inline WaveFormat Pcm(uint32_t rate, uint16_t channels, uint16_t bits) {
    return platform::audio::PcmFormat(rate, channels, bits);
}

inline void PutU16(std::string& out, uint16_t v) {
    out += char(v & 0xFF);
    out += char(v >> 8);
}

inline void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += char((v >> (8 * i)) & 0xFF);
}

// A RIFF WAVE file: "fmt " of formatChunkSize bytes (16 normally), then "data", then any
// trailing chunk bytes.
inline std::string WavBytes(const WaveFormat& f, const std::string& data,
                            uint32_t formatChunkSize = 16, const std::string& trailing = "") {
    std::string body = "WAVE";
    body += "fmt ";
    PutU32(body, formatChunkSize);
    std::string format;
    PutU16(format, f.formatTag);
    PutU16(format, f.channels);
    PutU32(format, f.samplesPerSecond);
    PutU32(format, f.averageBytesPerSecond);
    PutU16(format, f.blockAlign);
    PutU16(format, f.bitsPerSample);
    format.resize(formatChunkSize, '\0');
    body += format;
    body += "data";
    PutU32(body, uint32_t(data.size()));
    body += data;
    if (data.size() & 1)
        body += '\0';
    body += trailing;
    std::string file = "RIFF";
    PutU32(file, uint32_t(body.size()));
    return file + body;
}

inline std::string Samples16(const std::vector<int16_t>& samples) {
    std::string data(samples.size() * 2, '\0');
    std::memcpy(data.data(), samples.data(), data.size());
    return data;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A mono 16-bit 22050 Hz WAV of the given samples.
inline void WriteMonoWav(const std::string& path, const std::vector<int16_t>& samples) {
    WriteFile(path, WavBytes(Pcm(22050, 1, 16), Samples16(samples)));
}

// A directory with "Sounds" and "Temp" below it and a started sound device on the offline
// output using them.
class OfflineSound {
public:
    OfflineSound() {
        std::filesystem::create_directories(SoundDir());
        std::filesystem::create_directories(TempDir());
    }

    std::unique_ptr<SoundDevice> MakeDevice(std::unique_ptr<CDAudio> cd = nullptr) const {
        auto device = std::make_unique<SoundDevice>();
        device->SetOutput(platform::audio::AudioOutput::Offline);
        device->SetTempPath(TempDir().c_str());
        if (cd)
            device->SetCDAudio(std::move(cd));
        return device;
    }

    std::unique_ptr<SoundDevice> StartDevice(std::unique_ptr<CDAudio> cd = nullptr) const {
        auto device = MakeDevice(std::move(cd));
        if (!device->Init(nullptr, true))
            return nullptr;
        device->SetSoundPath((SoundDir() + "/").c_str());
        return device;
    }

    std::string SoundDir() const { return mRoot.Path() + "/Sounds"; }
    std::string TempDir() const { return mRoot.Path() + "/Temp"; }
    std::string Sound(const std::string& name) const { return SoundDir() + "/" + name; }

    // Left channel of the next frames the mixer produces.
    static std::vector<int16_t> RenderLeft(SoundDevice& device, uint32_t frames) {
        std::vector<int16_t> out(size_t(frames) * 2);
        device.GetAudioDevice()->Render(out.data(), frames);
        std::vector<int16_t> left(frames);
        for (uint32_t i = 0; i < frames; ++i)
            left[i] = out[2 * i];
        return left;
    }

private:
    TempDirectory mRoot;
};

// Collects the log records while it exists.
class LogWatch {
public:
    LogWatch() {
        std::lock_guard lock(Mutex());
        Lines().clear();
        platform::SetDebugOutputSink(&Collect);
    }
    ~LogWatch() { platform::SetDebugOutputSink(nullptr); }

    bool Contains(const std::string& text) const {
        std::lock_guard lock(Mutex());
        for (const std::string& line : Lines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

private:
    static void Collect(const char* text) {
        std::lock_guard lock(Mutex());
        Lines().push_back(text);
    }
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
};

} // namespace sound_test
