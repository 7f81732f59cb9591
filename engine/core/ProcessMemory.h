#pragma once
// This process's memory, in MB; 0 where the figure cannot be read.
namespace engine::memory {

// Resident now.
double ResidentMB();
// The most this process has had resident since it started its program (VmHWM). Not getrusage's
// figure: that one also counts what the process held before exec, which for a forked child is
// its parent's size.
double PeakResidentMB();
// Bytes held on the heap: unlike resident memory it does not move with the allocator's free
// lists or the shared libraries, so it is the program's own figure.
double HeapInUseMB();

}  // namespace engine::memory
