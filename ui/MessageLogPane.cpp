/*
 * Wraps the message list into rows and draws a window of them. SplitNewMessages advances
 * mNextToSplit, so a message is wrapped once, and each row keeps its message's index, through
 * which Rebuild fetches the colour. Rebuild and Scroll both split first and then call
 * KeepNewestInSight, so the row count is current before mFirstShown is used.
 */
#include "ui/MessageLogPane.h"

#include "common/renderer/BitmapFont.h"
#include "common/renderer/Surface.h"
#include "ui/InfoView.h"
#include "ui/InterfaceServices.h"
#include "ui/MessageColours.h"
#include "ui/MessageList.h"
#include "ui/PaneText.h"
#include "ui/WordWrap.h"

#include <algorithm>
#include <utility>

MessageLogPane::MessageLogPane(InfoFrame* frame, MessageList* messages, InterfaceServices& services)
    : InfoPane(frame), mMessages(messages), mServices(services) {}

bool MessageLogPane::HasUnsplitMessages() const {
    return mMessages && mNextToSplit < mMessages->Count();
}

void MessageLogPane::SplitNewMessages() {
    // Without a frame there is no width to wrap to, so the messages wait unsplit.
    if (!HasUnsplitMessages() || !mFrame)
        return;
    const int32_t usableWidth = mFrame->width - (mFrame->highResolution ? 4 : 2);
    const BitmapFont* font = mServices.GetInterfaceFont();
    for (; mNextToSplit < mMessages->Count(); ++mNextToSplit) {
        int32_t colourIndex = -1;
        const char* text = mMessages->Get(mNextToSplit, colourIndex);
        std::vector<std::string> lines = WrapText(text, usableWidth, font);
        // Every message keeps a row, even one with nothing to show.
        if (lines.empty())
            lines.emplace_back();
        for (std::string& line : lines)
            mRows.push_back({static_cast<int32_t>(mNextToSplit), std::move(line)});
    }
}

void MessageLogPane::KeepNewestInSight() {
    // With 25 rows the first shown becomes 7, and rows 7 to 24 fill the window.
    if (mFollowing && mFirstShown + kShownRows < RowCount())
        mFirstShown = RowCount() - kShownRows;
}

void MessageLogPane::Rebuild() {
    SplitNewMessages();
    KeepNewestInSight();
    if (!mFrame || !mFrame->surface)
        return;
    InfoView::ClearInterior(*mFrame);
    DrawPaneTitle(*mFrame, mServices.GetTitleFont(), mServices.GetString("InfoViewPane3"));
    BitmapFont* font = mServices.GetInterfaceFont();
    if (!font || !mMessages)
        return;
    const bool high = mFrame->highResolution;
    const int32_t x = mFrame->border + (high ? 2 : 1);
    const int32_t right = mFrame->border + mFrame->width;
    const int32_t bottom = mFrame->border + mFrame->height;
    const int32_t last = std::min(RowCount(), mFirstShown + kShownRows);
    for (int32_t row = mFirstShown; row < last; ++row) {
        const int32_t y =
            mFrame->border + (high ? 33 : 17) + (row - mFirstShown) * mFrame->LineHeight();
        if (y >= bottom)
            break;
        int32_t colourIndex = -1;
        // Get leaves colourIndex alone when the index is out of range, so the -1 set above would
        // then select the interface's colour.
        mMessages->Get(static_cast<uint32_t>(mRows[size_t(row)].message), colourIndex);
        font->DrawString(mRows[size_t(row)].text.c_str(), x, y, right - x, bottom - y,
                         *mFrame->surface, message_colours::PixelOf(colourIndex));
    }
}

void MessageLogPane::Scroll(int32_t dx, int32_t dy, bool pressed) {
    if (!pressed)
        return;
    SplitNewMessages();
    KeepNewestInSight();
    const int32_t before = mFirstShown;
    if (dx < 1 && dy < 1) {
        mFirstShown = std::max(0, mFirstShown - kScrollRows);
    } else {
        const int32_t lastRow = std::max(0, RowCount() - 1);
        if (mFirstShown < lastRow)
            mFirstShown = std::min(lastRow, mFirstShown + kScrollRows);
    }
    if (mFirstShown != before)
        SetDirty();
    // With 40 rows, scrolling up from row 22 to 10 leaves 28 < 40 and the following stops;
    // scrolling down to 22 again reaches 40 and it resumes.
    mFollowing = RowCount() <= mFirstShown + kShownRows;
}

void MessageLogPane::Draw(Surface* target, int32_t x, int32_t y) {
    // Once the player has scrolled back, new messages do not disturb the page; they are split at
    // the next Rebuild or Scroll.
    if (mFollowing && HasUnsplitMessages())
        SetDirty();
    InfoPane::Draw(target, x, y);
}
