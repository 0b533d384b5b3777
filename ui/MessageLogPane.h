#pragma once
// The information window's message log: every line of the message list, oldest first, broken
// into rows that fit the window, 18 rows at a time. Rows are made once per message, when the
// message first needs them. While the newest rows are in sight the log follows new messages;
// scrolling back stops that until the player scrolls to the end again.

#include "ui/InfoPane.h"

#include <cstdint>
#include <string>
#include <vector>

class BitmapFont;
class InterfaceServices;
class MessageList;

class MessageLogPane : public InfoPane {
public:
    static constexpr int32_t kShownRows = 18;
    static constexpr int32_t kScrollRows = 12;

    // The list belongs to the game interface and outlives the pane.
    MessageLogPane(InfoFrame* frame, MessageList* messages, InterfaceServices& services);

    void Rebuild() override;
    // Up (dx and dy both below 1) or down by twelve rows; only while pressed.
    void Scroll(int32_t dx, int32_t dy, bool pressed) override;
    // New messages show at once while the log follows them.
    void Draw(Surface* target, int32_t x, int32_t y) override;

    struct Row {
        int32_t message = 0; // index in the message list
        std::string text;
    };
    // Splits the messages that have no rows yet.
    void SplitNewMessages();
    const std::vector<Row>& GetRows() const { return mRows; }
    int32_t GetFirstShownRow() const { return mFirstShown; }
    bool IsFollowing() const { return mFollowing; }

private:
    int32_t RowCount() const { return static_cast<int32_t>(mRows.size()); }
    bool HasUnsplitMessages() const;
    // While following, the last rows are the ones shown.
    void KeepNewestInSight();

    MessageList* mMessages;
    InterfaceServices& mServices;
    std::vector<Row> mRows;
    uint32_t mNextToSplit = 0;
    int32_t mFirstShown = 0;
    bool mFollowing = true;
};
