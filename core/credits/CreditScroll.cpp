#include "CreditScroll.h"

#include <climits>

void TCreditScroll::Restart(int LineHeight, int Height)
{
    const long long top = static_cast<long long>(LineHeight) + Height;
    TPos = top > INT_MAX ? INT_MAX : top < INT_MIN ? INT_MIN : int(top);
}

void TCreditScroll::Rewind(int Height)
{
    TPos = Height;
    LastShownIndex = -1;
}

bool TCreditScroll::PassOver(int Count, int LineHeight) const
{
    // In 64 bits: a long list of tall lines must not wrap round.
    return TPos < -(static_cast<long long>(Count) * LineHeight);
}

void TCreditScroll::Advance()
{
    if (TPos > INT_MIN)
        --TPos;
}

long long TCreditScroll::LineTop(bool Animated, int Index, int LineHeight) const
{
    return static_cast<long long>(Animated ? TPos : YPos) + static_cast<long long>(Index) * LineHeight;
}

int TCreditScroll::FrameEnd(bool Animated, int Count, int LineHeight, int Height) const
{
    if (!Animated)
        return Count;
    // The line that reaches past the bottom edge is handled (and reported,
    // its top being at the bottom edge at the latest); the ones after it
    // are not read at all.
    for (int i = 0; i < Count; ++i)
        if (LineTop(true, i + 1, LineHeight) > Height)
            return i + 1;
    return Count;
}

bool TCreditScroll::Drawn(bool Animated, int Index, int LineHeight) const
{
    return !Animated || LineTop(true, Index, LineHeight) + LineHeight > 0;
}

bool TCreditScroll::Reports(bool Animated, int Index, int LineHeight) const
{
    return Animated && LastShownIndex < Index && Drawn(true, Index, LineHeight);
}

void TCreditScroll::Reported(int Index)
{
    if (Index > LastShownIndex)
        LastShownIndex = Index;
}
