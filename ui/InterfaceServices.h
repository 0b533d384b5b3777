#pragma once
// What the in-game interface's controls use of the program around them: localised texts, the
// console and the chat, the input mode, the panel's redraw, button commands, bitmaps and the
// interface font. The application hands in its own; tests hand in a fake.

#include <cstdint>

class BitmapFont;
class Surface;

class InterfaceServices {
public:
    virtual ~InterfaceServices() = default;
    // The localised text of a string-table key.
    virtual const char* GetString(const char* key) = 0;
    virtual void ExecuteConsoleCommand(const char* line) = 0;
    // Prefixes the player's name, sends the line to the other players and shows it here.
    virtual void SendChatLine(const char* text) = 0;
    // The input handler's mode: 0 typing a chat line, 1 typing a console line, 2 playing.
    virtual uint32_t GetInputMode() const = 0;
    virtual int32_t GetScreenWidth() const = 0;
    // The game interface redraws its panel.
    virtual void Invalidate() = 0;
    // A panel button was clicked.
    virtual void OnInterfaceButton(uint32_t commandId) = 0;
    // A shared picture of the bitmap manager; null when it cannot be loaded.
    virtual Surface* GetBitmap(const char* fileName) = 0;
    // The font of the panel's texts; null before the fonts exist.
    virtual BitmapFont* GetInterfaceFont() = 0;
    // The second interface font: the information pages' titles and the running time.
    virtual BitmapFont* GetTitleFont() { return GetInterfaceFont(); }
};

// The one set the controls use; null before the game interface starts (the controls then act
// on nothing outside themselves).
void SetInterfaceServices(InterfaceServices* services);
InterfaceServices* GetInterfaceServices();
