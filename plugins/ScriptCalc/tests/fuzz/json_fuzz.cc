// Fuzz target of the JSON reader: any bytes read without a crash, and what
// the writer makes of a result reads back to the same text.

#include "json.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput( const uint8_t* data, size_t size )
{
    const std::string txt( reinterpret_cast<const char*>(data), size );
    const json::Element el = json::parseText( json::String(txt) );
    if ( el.mValueType != json::ObjectVal && el.mValueType != json::ArrayVal )
    {
	if ( el.mValueType != json::NullVal )
	    std::abort();
	return 0;
    }

    const json::String first = json::toText( el );
    const json::Element back = json::parseText( first );
    const json::String second = json::toText( back );
    if ( second != first )
    {
	std::fprintf( stderr, "not stable:\n%s\n%s\n", first.buf(),
		      second.buf() );
	std::abort();
    }
    return 0;
}
