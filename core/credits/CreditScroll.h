#pragma once

// Where the scrolling credits stand: the scroll position, the pass, which
// lines a frame reaches and which of them it reports. Heights are pixels
// that the caller measures (a line is as high as "A" in the font it is laid
// out in); the model keeps no font, no lines and draws nothing.
//
// A pass runs from the start or a rewind to the next rewind; within it each
// line is reported once, in the frame that first draws it.

class TCreditScroll
{
public:
    // Animated layout: the top of line 0, in pixels from the top edge; may
    // be negative.
    int TPos = 0;
    // Still layout: the top of line 0.
    int YPos = 4;
    // The last line reported in this pass; -1 while none was.
    int LastShownIndex = -1;

    // One line height below the bottom edge of a control Height high. The
    // pass goes on: the lines it has reported stay reported.
    void Restart(int LineHeight, int Height);
    // A new pass, starting at the bottom edge.
    void Rewind(int Height);
    // Whether every one of Count lines has left the top edge and one more
    // tick has passed since: then the tick ends the pass (and rewinds)
    // instead of moving the text.
    bool PassOver(int Count, int LineHeight) const;
    // One pixel up.
    void Advance();

    // The top of line Index.
    long long LineTop(bool Animated, int Index, int LineHeight) const;
    // How many lines, from the first, a frame handles (reads, measures,
    // reports): every line in the still layout; in the animated one up to
    // and with the first whose bottom reaches past the bottom edge.
    int FrameEnd(bool Animated, int Count, int LineHeight, int Height) const;
    // Whether a frame draws line Index: every line in the still layout (the
    // lower ones clipped); in the animated one those with some of their
    // height below the top edge.
    bool Drawn(bool Animated, int Index, int LineHeight) const;
    // Whether a frame reports line Index: the animated layout draws it and
    // this pass has not reported it yet. The lines after Index are reported
    // only after this one was (see Reported).
    bool Reports(bool Animated, int Index, int LineHeight) const;
    // Line Index was reported (its handler returned).
    void Reported(int Index);
};
