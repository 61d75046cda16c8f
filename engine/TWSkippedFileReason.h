#pragma once

#include "engine/TWSkippedItem.h"
#include "model/TWFileTable.h"
#include "model/TWFolderOpener.h"

// Why a recorded file that a contents stage or the index could not read was left out, found
// out afterwards by looking at it again: gone, no longer the version the walk saw, or still
// refused (the errno of examining or opening it). A package whose insides could not be read
// whole says so; a regular file that opens again now failed while it was read (EIO).
// `fork`: its resource fork could not be read. Runs on one thread with its own opener.
TWSkippedItem skippedItemOfRecordedFile(const TWFileTable& table, TWFolderOpener& folders,
                                        TWFileIndex file, bool fork = false);
