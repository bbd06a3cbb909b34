#pragma once
// The step-out frame shared by the multi-trace attributes: the offsets of a
// step-out, and the input holders at those offsets, the centre trace standing
// in for a missing neighbour.

#include "attribprovider.h"

namespace Attrib
{
namespace MultiTrace
{

// Inline offsets in the outer loop, crossline offsets in the inner one.
// Returns the index of (0,0).
inline int makeOffsets( const BinID& stepout, TypeSet<BinID>& offsets )
{
    int centre = 0;
    offsets.erase();
    for ( int i=-stepout.inl(); i<=stepout.inl(); i++ )
	for ( int c=-stepout.crl(); c<=stepout.crl(); c++ )
	{
	    if ( i == 0 && c == 0 )
		centre = offsets.size();
	    offsets.add( BinID(i,c) );
	}
    return centre;
}

// Entry k: the holder at relpos + offsets[k] x step, or the centre's when
// that trace is missing. False when the centre trace is missing too.
inline bool getHolders( Provider& inp, const BinID& relpos, int zintv,
			const BinID& step, const TypeSet<BinID>& offsets,
			int centre, ObjectSet<const DataHolder>& holders )
{
    while ( holders.size() < offsets.size() )
	holders.add( nullptr );
    for ( int k=0; k<offsets.size(); k++ )
    {
	const DataHolder* dh = inp.getData( relpos + offsets[k]*step, zintv );
	if ( !dh )
	    dh = inp.getData( relpos + offsets[centre]*step, zintv );
	if ( !dh )
	    return false;
	holders.replace( k, dh );
    }
    return true;
}

}
}
