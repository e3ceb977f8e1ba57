// Memory the layer keeps only so that the next repaint is faster, given back when the
// program's message loop is about to sleep: a tray program spends most of its life idle,
// and then it should hold no more than its windows need.
#pragma once

#include <cairo.h>

namespace win32::gdi {

// Frees the pooled images of deleted bitmaps and then hands the allocator's free pages back
// to the system. Does nothing when no bitmap was deleted since the last call and the
// caller freed nothing itself (`freed_more`), so a loop woken by every pointer motion pays
// nothing for it.
void release_idle_memory(bool freed_more = false);

// Destroys the images of deleted bitmaps and destroyed windows kept for reuse and answers
// whether there were any; defined beside that pool.
bool release_pooled_images();

// Keeps an image nothing else references for the next bitmap or window of its size (the
// pool takes the caller's reference), or destroys it.
void pool_image(cairo_surface_t* image);
// A kept image of this size with its old pixels, or null; the caller owns it.
cairo_surface_t* take_pooled_image(int width, int height);

}  // namespace win32::gdi
