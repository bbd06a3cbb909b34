/*
 * Converts a group and object number pair to and from dotted text such as "100.5"; an undefined id
 * becomes empty text.
 */
#include "multiid.h"

BufferString MultiID::toString() const
{
    if ( isUdf() ) return BufferString();
    return BufferString( "", grpid_ ).add( "." ).add( objid_ );
}

bool MultiID::fromString( const char* s )
{
    if ( !s ) return false;
    const BufferString txt( s );
    const char* dot = std::strchr( txt.buf(), '.' );
    if ( !dot ) return false;
    const BufferString g( std::string(txt.buf(), dot) ), o( dot+1 );
    int gi, oi;
    // Both parts must parse before either is stored. "1.2.3" fails because "2.3" is no int.
    if ( !OD::parseNum(g.buf(),gi) || !OD::parseNum(o.buf(),oi) )
	return false;
    grpid_ = gi; objid_ = oi;
    return true;
}
