#pragma once
// Stand-in for the movie player until movies land: there is no decoder, so no movie opens and
// the callers take their path for a missing movie.

class MoviePlayer {
public:
    virtual ~MoviePlayer() = default;
    bool Open(const char* fileName) {
        (void)fileName;
        return false;
    }
    void Play() {}
    void Stop() {}
    void Close() {}
    bool Update() { return false; }
    bool IsPlaying() const { return false; }
};
