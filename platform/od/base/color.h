/*
 * Holds a colour as four bytes, with a text form that toString writes and fromString reads, plus
 * generators for random colours. A default-built Color has all four at 0 and so equals Black().
 */
#pragma once
#include "bufstring.h"
#include <random>

namespace OD
{
class mExpBasic Color
{
public:
			Color() {}
			Color( unsigned char r, unsigned char g,
			       unsigned char b, unsigned char t=0 )
			    : r_(r), g_(g), b_(b), t_(t)	{}
    unsigned char	r() const	{ return r_; }
    unsigned char	g() const	{ return g_; }
    unsigned char	b() const	{ return b_; }
    unsigned char	t() const	{ return t_; }
    bool		operator==( const Color& o ) const
			{ return r_==o.r_ && g_==o.g_ && b_==o.b_ && t_==o.t_; }
    // Differs from Black() only in the fourth value, 255 instead of 0.
    static Color	NoColor()	{ return Color(0,0,0,255); }
    static Color	Black()		{ return Color(0,0,0); }
    static Color	Red()		{ return Color(255,0,0); }
    // Red() becomes "255`0`0`0"; the fourth number is written even when it is 0.
    BufferString	toString() const
			{ return BufferString("",int(r_)).add("`").add(int(g_))
				.add("`").add(int(b_)).add("`").add(int(t_)); }
    bool		fromString(const char*);
private:
    unsigned char	r_ = 0, g_ = 0, b_ = 0, t_ = 0;
};

    // Seedable for repeatable tests.
    mGlobal(Basic) void seedRandomColors(unsigned);
    mGlobal(Basic) Color getRandomColor(bool withtransp=false);
    mGlobal(Basic) Color getRandStdDrawColor();
}
