// Stand-alone driver of a fuzz target where libFuzzer is not available:
// a fixed number of inputs made by mutating the seed files, fixed seed.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// The same entry point libFuzzer calls, so one target source serves both drivers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t*,size_t);

int main( int argc, char** argv )
{
    long runs = 100000;
    std::vector<std::string> seeds;
    for ( int idx=1; idx<argc; idx++ )
    {
	const std::string arg( argv[idx] );
	// Searching backwards from position 0 can match only at the start, so this is a prefix test;
	// +6 skips "-runs=".
	if ( arg.rfind("-runs=",0) == 0 )
	    runs = std::atol( arg.c_str()+6 );
	else if ( arg[0] != '-' )
	{
	    // Binary mode keeps the seed's bytes as they are on disk.
	    std::ifstream strm( arg, std::ios::binary );
	    std::stringstream ss; ss << strm.rdbuf();
	    seeds.push_back( ss.str() );
	}
    }
    if ( seeds.empty() )
	seeds.push_back( "{\"a\":[1,2.5,\"x\"]}" );

    static const char* tokens[] = { "{", "}", "[", "]", "\"", "\\", ",", ":",
	"\\u00e9", "\\ud83d\\ude00", "1e308", "-0", "2147483648", "null",
	"TRUE", " ", "\n", "%", "\\u12" };
    // The fixed seed makes a run repeatable as long as the seed files and their order stay the
    // same.
    std::mt19937_64 rng( 1 );
    for ( long run=0; run<runs; run++ )
    {
	std::string txt = seeds[ rng() % seeds.size() ];
	const int nrmut = 1 + int( rng() % 8 );
	for ( int mut=0; mut<nrmut; mut++ )
	{
	    // For "ab" this gives 0, 1 or 2. Position 2 appends in the insert cases, while the erase
	    // case has to skip it.
	    const size_t pos = txt.empty() ? 0 : rng() % (txt.size()+1);
	    switch ( rng() % 4 )
	    {
		case 0: if ( !txt.empty() && pos < txt.size() )
			    txt.erase( pos, 1 + rng() % 3 ); break;
		case 1: txt.insert( pos, 1, char(rng() & 0xFF) ); break;
		case 2: txt.insert( pos, tokens[rng() % (sizeof(tokens)
						       /sizeof(*tokens))] );
			break;
		// Appends up to 16 bytes of the text to itself; substr() stops at the end.
		default: if ( !txt.empty() )
			     txt += txt.substr( rng() % txt.size(), 16 );
	    }
	}
	// Mutations only lengthen long seeds a little, but seed files can have any size, hence the
	// cap.
	if ( txt.size() > 8192 )
	    txt.resize( 8192 );
	LLVMFuzzerTestOneInput( reinterpret_cast<const uint8_t*>(txt.data()),
				txt.size() );
    }
    std::printf( "%ld inputs done\n", runs );
    return 0;
}
