#pragma once
// Trace positions: geometry ids (2D lines or the 3D survey), trace keys and
// the affine inline/crossline to XY transform.

#include "coord.h"
#include "geommod.h"
#include "posidxpair.h"

namespace Pos
{
// 2D line ids are positive ints; -1 stands for the 3D survey.
class GeomID
{
public:
			GeomID() : id_(mUdf(int))	{}
    explicit		GeomID( int id ) : id_(id)	{}
    static GeomID	udf()		{ return GeomID(); }
    static GeomID	get3D()		{ return GeomID( -1 ); }
    int			asInt() const	{ return id_; }
    bool		isUdf() const	{ return mIsUdf(id_); }
    bool		is3D() const	{ return id_ == -1; }
    bool		is2D() const	{ return !isUdf() && id_ >= 0; }
    bool		isValid() const	{ return !isUdf(); }
    bool		operator==( const GeomID& o ) const { return id_==o.id_; }
    bool		operator!=( const GeomID& o ) const { return id_!=o.id_; }
    bool		operator<( const GeomID& o ) const { return id_<o.id_; }
    BufferString	toString() const { return BufferString( "", id_ ); }
    bool		fromString( const char* s )
			{ int v; if ( !OD::parseNum(s,v) ) return false;
			  id_ = v; return true; }
protected:
    int			id_;
};

// XY = A + B*inl + C*crl for X and Y. Exact inverse in transformBackNoSnap.
class mExpGeo IdxPair2Coord
{
public:
    struct DirTransform
    {
	double a = 0, b = 1, c = 0;
	double	transform( double i, double j ) const { return a + b*i + c*j; }
    };
			IdxPair2Coord()	{ ytr_.b = 0; ytr_.c = 1; }
			IdxPair2Coord( const DirTransform& x,
				       const DirTransform& y )
			    : xtr_(x), ytr_(y)	{}

    Coord		transform( const BinID& b ) const
			{ return transform( double(b.inl()), double(b.crl()) ); }
    Coord		transform( double inl, double crl ) const
			{ return Coord( xtr_.transform(inl,crl),
					ytr_.transform(inl,crl) ); }
    Coord		transform( const Geom::Point2D<double>& p ) const
			{ return transform( p.x, p.y ); }
    // Fractional (inline, crossline); undefined for a singular transform.
    Geom::Point2D<double> transformBackNoSnap(const Coord&) const;
    bool		isValid() const;
    // Sets the transform from three non-collinear bins and their XY.
    bool		set3Pts(const BinID&,const BinID&,const BinID&,
				const Coord&,const Coord&,const Coord&);

    const DirTransform& getTransform( bool x ) const { return x ? xtr_ : ytr_; }
    DirTransform	xtr_, ytr_;
};
}

// A trace: 3D (inline, crossline) or 2D (line, trace number).
class TrcKey
{
public:
			TrcKey() : geomid_(Pos::GeomID::get3D())	{}
			TrcKey( const BinID& b )
			    : geomid_(Pos::GeomID::get3D()), pos_(b)	{}
			TrcKey( Pos::GeomID g, int trcnr )
			    : geomid_(g), pos_(g.is3D() ? 0 : g.asInt(),trcnr) {}
    static TrcKey	udf()	{ TrcKey t; t.pos_ = BinID::udf(); return t; }
    bool		isUdf() const	{ return pos_.isUdf(); }
    bool		is2D() const	{ return geomid_.is2D(); }
    bool		is3D() const	{ return geomid_.is3D(); }
    Pos::GeomID		geomID() const	{ return geomid_; }
    int			lineNr() const	{ return pos_.lineNr(); }
    int			trcNr() const	{ return pos_.trcNr(); }
    int			inl() const	{ return pos_.inl(); }
    int			crl() const	{ return pos_.crl(); }
    const BinID&	binID() const	{ return pos_; }
    const BinID&	position() const { return pos_; }
    bool		operator==( const TrcKey& o ) const
			{ return geomid_==o.geomid_ && pos_==o.pos_; }
protected:
    Pos::GeomID		geomid_;
    BinID		pos_;
};
