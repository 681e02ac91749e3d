#pragma once
// The dotted frame that the media elements (projector, media player, web browser) draw inside
// their border: black while their page is edited, so that an empty element stays visible, and
// in the panel's colour in a run.

class TCanvas;
class TFP_Element;

// A rectangle from (F, F) to (width - F, height - F), F the element's frame width. filled:
// the element's background colour inside, and nothing at all for a transparent element;
// otherwise hollow.
void PaintDottedFrame(const TFP_Element& element, TCanvas& canvas, bool filled);
