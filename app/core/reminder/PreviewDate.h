#pragma once

#include "LoadSaveReminder.h"
#include "LoadSaveReminderConfig.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <cstdint>

// The one line of the date preview strip about the first appointment of the
// list, and how it looks: it turns green for tomorrow, red for today, bold and
// blinking when the appointment is due, grey when it was missed.
struct TPreviewLook
{
    bool shown = true;
    QString text;
    // 0xRRGGBB
    uint32_t background = 0;
    uint32_t hotTrack = 0;  // the background while the mouse is over the bar
    uint32_t font = 0;
    bool bold = false;
    // The timer swaps background and font colour every tick while blink is set,
    // and builds the strip again while live is set (its text counts minutes).
    bool PreviewBlink = false;
    bool PreviewLive = false;

    bool operator==(const TPreviewLook&) const = default;
};

// How long before the first appointment the strip of the "intelligent" mode
// appears; until then, and while the list is empty, it keeps out of the way.
struct TPreviewLead
{
    int days = 2;
    int hours = 0;
    int minutes = 0;
};

TPreviewLook RefreshPreviewDate(const ReminderRecords& records, const QDateTime& now, TPreviewMode mode,
                                const QLocale& locale, TPreviewLead lead = {});
