// How the C library's heap gives memory back to the system. By default it returns freed
// blocks of 128 KiB and more at once (unmapping them, or shrinking the heap), and takes
// them back on the next allocation. In a program whose GL driver runs a thread on every
// processor, each return costs a TLB flush on all of them and each take-back costs page
// faults: paid every frame, for the driver's per-frame buffers, that cost whole frames.
#pragma once

namespace vq::misc::sys {

// Blocks below 32 MiB come from the heap, and up to 64 MiB of free heap is kept for
// reuse: the limits the C library would reach on its own after a few large frees, set
// from the start. Idempotent.
void KeepFreedMemoryForReuse();

}  // namespace vq::misc::sys
