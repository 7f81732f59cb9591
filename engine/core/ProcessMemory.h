#pragma once
#include <cstddef>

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

// Gives back the resident pages of the code (executable, unwritable) mappings of every loaded
// file whose name contains `fileNamePart`; pages the process runs again come back from the page
// cache. Data mappings are never touched. Returns the bytes of the mappings released; 0 without
// /proc. For code run once, such as a large library's start-up, which the kernel maps in around
// each page touched and never unmaps while memory is plentiful.
size_t ReleaseLibraryCode(const char* fileNamePart);

}  // namespace engine::memory
