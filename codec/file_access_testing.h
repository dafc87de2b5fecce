#pragma once

// Hooks into the file writers of this folder for tests only; the program never sets them.

#include <string>

namespace ramivex {

// Called by AtomicFileWriter::Commit (and so by WriteFileAtomically) once the temporary file
// at `temporaryPath` holds all bytes and is closed, just before it is renamed over the
// target. A non-empty result makes the write fail there with that text as its error, as if it
// had been interrupted; the temporary file is then removed. It may be called on any thread
// that saves.
using BeforeRenameHook = std::string (*)(const std::string& temporaryPath);

// Installs `hook` (nullptr removes it) and returns the previous one.
BeforeRenameHook SetBeforeRenameHookForTesting(BeforeRenameHook hook);

// With false, AtomicFileWriter names its temporary file from the start, as it does where the
// system has no nameless files; returns the previous setting (true at start).
bool SetNamelessTemporaryForTesting(bool allowed);

} // namespace ramivex
