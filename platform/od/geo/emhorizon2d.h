#pragma once
// 2D horizons: per 2D line (by geometry id) a Z per trace number.

#include "emobject.h"
#include "coord.h"
#include "posinfo.h"
#include "ranges.h"
#include "typeset.h"
#include <vector>

namespace EM
{

class mExpGeo Horizon2DGeometry
{
public:
    int			nrLines() const		{ return int(lines_.size()); }
    int			lineIndex(Pos::GeomID) const;
    Pos::GeomID		geomID(int lidx) const;
    const char*		lineName(int lidx) const;
    bool		hasLine( Pos::GeomID g ) const
			{ return lineIndex(g) >= 0; }
    // The line's trace range; every part undefined when the line is absent
    // and while it holds no trace.
    StepInterval<int>	colRange(Pos::GeomID) const;
    // Adds the line (once); its trace range follows the Z values set, on
    // the line geometry's trace step when there is one, else step 1.
    bool		addLine(Pos::GeomID,const char* linenm=nullptr);
    bool		addLine(Pos::GeomID,const StepInterval<int>& trcrg,
				const char* linenm=nullptr);
    void		removeLine(Pos::GeomID);

    float		getZ(Pos::GeomID,int trcnr) const;
    bool		setZ(Pos::GeomID,int trcnr,float z);

protected:
    struct Line
    {
	Pos::GeomID	geomid_;
	BufferString	name_;
	StepInterval<int> trcrg_;	// undefined while empty
	std::vector<float> z_;
    };
    std::vector<Line>	lines_;
    friend class	Horizon2D;
};


class mExpGeo Horizon2D : public EMObject
{ mODTextTranslationClass(Horizon2D)
public:
			Horizon2D();
    static const char*	typeStr();
    static uiString	userTypeStr()	{ return tr("2D Horizon"); }
    const char*		getTypeStr() const override	{ return typeStr(); }
    uiString		getUserTypeStr() const override
						{ return userTypeStr(); }
    bool		isEmpty() const override;

    Horizon2DGeometry&	geometry()		{ return geom_; }
    const Horizon2DGeometry& geometry() const	{ return geom_; }

    float		getZ( Pos::GeomID g, int trcnr ) const
			{ return geom_.getZ( g, trcnr ); }
    float		getZ( const TrcKey& tk ) const
			{ return geom_.getZ( tk.geomID(), tk.trcNr() ); }
    bool		setZ( Pos::GeomID g, int trcnr, float z )
			{ return geom_.setZ( g, trcnr, z ); }
    bool		setZ( const TrcKey& tk, float z, bool =false )
			{ return geom_.setZ( tk.geomID(), tk.trcNr(), z ); }
    // (X, Y, Z) at the trace; undefined when the line geometry has no such
    // trace or no Z is set.
    Coord3		getPos(Pos::GeomID,int trcnr) const;
    Coord3		getPos( const TrcKey& tk ) const
			{ return getPos( tk.geomID(), tk.trcNr() ); }

    bool		fillStored(IOPar&,std::string&,uiString&) const override;
    bool		useStored(const IOPar&,const std::string&,
				  uiString&) override;
    const char*		fileType() const override	{ return "Horizon2D"; }
    bool		hasPayload() const override	{ return true; }

protected:
			~Horizon2D();
    Horizon2DGeometry	geom_;
};

// XY of a trace of a 2D line geometry; undefined when unknown.
mGlobal(Geo) Coord getLine2DPos(Pos::GeomID,int trcnr);
// The line geometry's name, trace step (0 when unknown) and trace range.
mGlobal(Geo) BufferString getLine2DName(Pos::GeomID);
mGlobal(Geo) int getLine2DTrcStep(Pos::GeomID);

} // namespace EM
