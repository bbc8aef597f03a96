#pragma once

// Taps and drags in layout units against a frame's draw list: the topmost target under the point
// takes the tap (the last one drawn). A button's handler runs as Button::Click; a tappable node
// (a token) gets Tappable::Tap; an input takes the focus (the input that had it ends editing);
// an image marked as a raycast target swallows the tap. A disabled button still covers what lies
// under it, as on a phone. A press held in place goes to the long-press node under it, unless a
// tap target lies over that node.

#include "engine/draw_list.h"

namespace engine {

// The topmost tap target at the point (scroll views are not tap targets), or null.
const HitTarget* HitTest(const DrawList& list, float x, float y);
// The topmost scroll view at the point, or null.
ScrollView* ScrollAt(const DrawList& list, float x, float y);

// The long-press target at the point when nothing that takes taps covers it there, or null.
const HitTarget* HoldTest(const DrawList& list, float x, float y);
// A press held at the point: returns whether a long-press handler ran.
bool LongPressAt(const DrawList& list, float x, float y);

// A tap at the point: returns whether a handler ran (a button, a token, an input focused).
bool TapAt(World& world, const DrawList& list, float x, float y);

// The text input that has the focus, if any (walks the current tree).
TextInput* FocusedInput(World& world);
// Clears the focus of every input but `keep`, with their end-of-edit notifications.
void EndEditExcept(World& world, TextInput* keep);

}  // namespace engine
