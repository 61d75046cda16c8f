#pragma once

#include "platform/TWItemLocation.h"

#include <sys/types.h>

#include <cstddef>

// Reads an extended attribute of an item, never following a final symbolic link: returns the
// value's size (with `value` null and `size` 0, only the size), or -1 with errno set, like
// lgetxattr. A folder-relative item is reached with getxattrat (Linux 6.13 and later) from
// its folder's descriptor, one name lookup; where the kernel lacks that call, through the
// /proc magic link of the folder (a path walk through procfs), and without /proc not at all.
// Safe to call from several threads at once.
ssize_t readItemAttribute(TWItemLocation item, const char* attribute, void* value,
                          std::size_t size);

// Which way readItemAttribute reaches a folder-relative item. The relative call is taken
// where the kernel has it, else /proc by itself; tests ask for /proc to cover older kernels.
enum class TWItemAttributeRoute { relativeCall, procPath };
void setItemAttributeRouteForTesting(TWItemAttributeRoute route);
