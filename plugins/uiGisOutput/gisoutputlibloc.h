#pragma once
// Where the GeoPackage SQLite extension (libgpkg) is found, and handing its
// path to GeopackageIO.

#include "gisoutputmod.h"
#include "bufstring.h"

namespace GisOutput
{
    // The platform file name of the extension library ("libgpkg.so").
    mGlobal(GisOutput) BufferString gpkgLibFileName();

    // The absolute, canonical path of the extension: first in the platform
    // library folder, then in the user plug-in tree
    // $OD_USER_PLUGIN_DIR/bin/<platform>/<build>/ when that variable is set
    // and non-empty. Empty when it is in neither place.
    mGlobal(GisOutput) BufferString findGpkgLibrary();

    // Finds the extension and hands it to GeopackageIO. Null on success,
    // else "uiGisOutput: cannot find <file name>", in storage that stays
    // valid; a repeated call gives the same result.
    mGlobal(GisOutput) const char* setGpkgLibLocation();
}
