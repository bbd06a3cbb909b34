#pragma once
// What a stored surface holds (sampling, attribute names, 2D lines) and what
// a reader takes of it.

#include "bufstringset.h"
#include "trckeysampling.h"
#include "typeset.h"

namespace EM
{

class mExpGeo SurfaceIOData
{
public:
			SurfaceIOData()	: rg(false)	{}
    void		clear();
    // From a stored header; false when it does not describe a surface.
    bool		usePar(const IOPar&);

    BufferString	dbinfo;
    TrcKeySampling	rg;		// stored inline/crossline sampling (3D)
    BufferStringSet	valnames;	// attribute names (3D)
    BufferStringSet	linenames;	// 2D
    TypeSet<Pos::GeomID> geomids;	// 2D
    TypeSet<StepInterval<int> > trcranges;	// 2D, parallel to geomids
    int			nrsticks = 0;	// faults

    // Keys of the stored headers.
    static const char*	sKeyOrigin()	{ return "Origin"; }
    static const char*	sKeyStep()	{ return "Step"; }
    static const char*	sKeySize()	{ return "Size"; }
    static const char*	sKeyNrAttribs()	{ return "Nr Attributes"; }
    static BufferString	sKeyAttribName( int i )
			{ return IOPar::compKey( IOPar::compKey("Attribute",i),
						 "Name" ); }
    static const char*	sKeyNrLines()	{ return "Nr Lines"; }
    static BufferString	sKeyLine( int i, const char* k )
			{ return IOPar::compKey( IOPar::compKey("Line",i), k ); }
    static const char*	sKeyNrSticks()	{ return "Nr Sticks"; }
    static const char*	sKeyColor()	{ return "Color"; }
};


class mExpGeo SurfaceIODataSelection
{
public:
			SurfaceIODataSelection( const SurfaceIOData& s )
			    : sd(s), rg(s.rg)
			{ for ( int i=0; i<s.valnames.size(); i++ )
			      selvalues.add( i ); }

    const SurfaceIOData& sd;
    TrcKeySampling	rg;		// the part to read
    TypeSet<int>	selvalues;	// indexes into sd.valnames
    TypeSet<Pos::GeomID> selgeomids;	// 2D lines to read (empty: all)
};

} // namespace EM
