// Memory the layer keeps only so that the next repaint is faster, given back when the
// program's message loop is about to sleep: a tray program spends most of its life idle,
// and then it should hold no more than its windows need.
#pragma once

namespace win32::gdi {

// Frees the pooled images of deleted bitmaps and then hands the allocator's free pages back
// to the system. Does nothing when no bitmap was deleted since the last call, so a loop
// woken by every pointer motion pays nothing for it.
void release_idle_memory();

// Destroys the images of deleted bitmaps kept for reuse and answers whether there were
// any; defined beside that pool.
bool release_pooled_images();

}  // namespace win32::gdi
