/*
 * Draws random colours from one process-wide generator and parses colours from text. The generator
 * and its mutex are shared by the seeding and drawing functions, which hold the lock for the whole
 * call.
 */
#include "color.h"
#include <mutex>

// The fixed start value gives every run the same number sequence until seedRandomColors is called.
static std::mt19937& colorRng() { static std::mt19937 rng( 12345 ); return rng; }
static std::mutex colormtx;

void OD::seedRandomColors( unsigned s )
{ std::lock_guard<std::mutex> l( colormtx ); colorRng().seed( s ); }

OD::Color OD::getRandomColor( bool withtransp )
{
    std::lock_guard<std::mutex> l( colormtx );
    auto& rng = colorRng();
    return Color( (unsigned char)(rng()&255), (unsigned char)(rng()&255),
		  (unsigned char)(rng()&255),
		  withtransp ? (unsigned char)(rng()&255) : 0 );
}

OD::Color OD::getRandStdDrawColor()
{
    static const Color stdcols[] = {
	Color(220,50,50), Color(50,160,50), Color(50,80,220), Color(230,160,0),
	Color(150,60,200), Color(0,170,170), Color(200,90,140), Color(120,120,0) };
    std::lock_guard<std::mutex> l( colormtx );
    // The 8 must stay equal to the number of entries in stdcols.
    return stdcols[ colorRng()() % 8 ];
}

// Reads numbers separated by backquotes, each 0 to 255. "255`0`0" gives three values and leaves
// the fourth at 0; "255`0" stops at n=2 and fails. The object changes only on success.
bool OD::Color::fromString( const char* s )
{
    int v[4] = { 0, 0, 0, 0 };
    BufferString txt( s );
    int n = 0; const char* p = txt.buf();
    while ( n < 4 && *p )
    {
	const char* e = std::strchr( p, '`' );
	const BufferString part( e ? std::string(p,e) : std::string(p) );
	if ( !OD::parseNum(part.buf(),v[n]) || v[n]<0 || v[n]>255 ) return false;
	n++;
	if ( !e ) break;
	p = e + 1;
    }
    if ( n < 3 ) return false;
    *this = Color( (unsigned char)v[0], (unsigned char)v[1],
		   (unsigned char)v[2], (unsigned char)v[3] );
    return true;
}
