/*
 * Keeps sticks of knots as plain point lists and saves them entirely as header entries. The
 * editing calls check their indices and return false without changing anything when one is out of
 * range. fillStored() writes a colour, a stick count and, per stick, a knot count with a flat
 * coordinate list; useStored() reads the same keys, so the two must change together.
 */
#include "emfault3d.h"
#include "emsurfaceiodata.h"
#include "ioobj.h"

namespace Geometry
{

// The pointer goes into the vector itself, so adding or removing sticks can leave it dangling.
const TypeSet<Coord3>* FaultStickSet::getStick( int idx ) const
{
    return idx >= 0 && idx < nrSticks() ? &sticks_[idx] : nullptr;
}

int FaultStickSet::nrKnots( int stick ) const
{
    const TypeSet<Coord3>* st = getStick( stick );
    return st ? st->size() : 0;
}

Coord3 FaultStickSet::getKnot( int stick, int knot ) const
{
    const TypeSet<Coord3>* st = getStick( stick );
    return st && st->validIdx(knot) ? (*st)[knot] : Coord3::udf();
}

int FaultStickSet::addStick( const TypeSet<Coord3>& knots )
{
    sticks_.push_back( knots );
    return nrSticks() - 1;
}

bool FaultStickSet::insertKnot( int stick, int knotidx, const Coord3& c )
{
    if ( stick < 0 || stick >= nrSticks() ) return false;
    TypeSet<Coord3>& st = sticks_[stick];
    // An index equal to the size is accepted and appends: with 3 knots, 0 to 3 are valid.
    if ( knotidx < 0 || knotidx > st.size() ) return false;
    st.insert( knotidx, c );
    return true;
}

bool FaultStickSet::removeStick( int idx )
{
    if ( idx < 0 || idx >= nrSticks() ) return false;
    // Later sticks move down by one, so indices held by callers shift.
    sticks_.erase( sticks_.begin()+idx );
    return true;
}

} // namespace Geometry


namespace EM
{

const char* Fault3D::typeStr()
{ return EMFault3DTranslatorGroup::sGroupName(); }

const char* FaultStickSet::typeStr()
{ return EMFaultStickSetTranslatorGroup::sGroupName(); }

static BufferString stickKey( int i, const char* k )
{ return IOPar::compKey( IOPar::compKey("Stick",i), k ); }

bool FaultBase::fillStored( IOPar& hdr, std::string& payload,
			    uiString& err ) const
{
    payload.clear();
    hdr.set( SurfaceIOData::sKeyColor(), preferredColor().toString() );
    hdr.set( SurfaceIOData::sKeyNrSticks(), sticks_.nrSticks() );
    for ( int i=0; i<sticks_.nrSticks(); i++ )
    {
	const TypeSet<Coord3>& st = *sticks_.getStick( i );
	TypeSet<double> vals;
	for ( const Coord3& c : st )
	{
	    // useStored() refuses undefined knots, so saving one would give an object that cannot be
	    // read back.
	    if ( !c.isDefined() )
	    {
		err = uiString( BufferString("stick ",i," has an undefined"
					     " knot") );
		return false;
	    }
	    vals.add( c.x ); vals.add( c.y ); vals.add( c.z );
	}
	hdr.set( stickKey(i,"Nr Knots"), st.size() );
	hdr.set( stickKey(i,"Knots"), vals );
    }
    return true;
}

bool FaultBase::useStored( const IOPar& hdr, const std::string& payload,
			   uiString& err )
{
    int nrsticks = -1;
    // All data sits in the header, so a non-empty payload counts as damage.
    if ( !payload.empty() || !hdr.get(SurfaceIOData::sKeyNrSticks(),nrsticks)
      || nrsticks < 0 )
	{ err = uiString("damaged header"); return false; }
    // Filled apart from sticks_, so that a failure halfway leaves the present sticks untouched.
    Geometry::FaultStickSet sticks;
    for ( int i=0; i<nrsticks; i++ )
    {
	int nrknots = -1;
	TypeSet<double> vals;
	if ( !hdr.get(stickKey(i,"Nr Knots"),nrknots) || nrknots < 0 )
	{
	    err = uiString( BufferString("damaged stick ",i) );
	    return false;
	}
	// A stick without knots is valid; its coordinate list is not looked at.
	if ( nrknots > 0
	  && (!hdr.get(stickKey(i,"Knots"),vals)
	      || vals.size() != 3*nrknots) )
	{
	    err = uiString( BufferString("damaged knots of stick ",i) );
	    return false;
	}
	TypeSet<Coord3> knots;
	for ( int k=0; k<nrknots; k++ )
	{
	    // Knot k starts at 3*k, so 2 knots take values 0 to 5.
	    const Coord3 c( vals[3*k], vals[3*k+1], vals[3*k+2] );
	    if ( !c.isDefined() || !std::isfinite(c.x) || !std::isfinite(c.y)
	      || !std::isfinite(c.z) )
	    {
		err = uiString( BufferString("damaged knot ",k," of stick ",i) );
		return false;
	    }
	    knots.add( c );
	}
	sticks.addStick( knots );
    }
    sticks_ = sticks;
    OD::Color col;
    BufferString coltxt;
    if ( hdr.get(SurfaceIOData::sKeyColor(),coltxt)
      && col.fromString(coltxt.buf()) )
	setPreferredColor( col );
    return true;
}

} // namespace EM
