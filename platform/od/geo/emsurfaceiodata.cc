/*
 * Turns a stored header into a description of the surface. The first key found among origin, line
 * count and stick count decides which kind is read. Every call starts from cleared values, and a
 * false result can leave them partly filled.
 */
#include "emsurfaceiodata.h"

namespace EM
{

void SurfaceIOData::clear()
{
    dbinfo.setEmpty();
    rg = TrcKeySampling( false );
    rg.start_ = rg.stop_ = BinID( 0, 0 );
    rg.step_ = BinID( 1, 1 );
    valnames.erase();
    linenames.erase();
    geomids.erase();
    trcranges.erase();
    nrsticks = 0;
}

bool SurfaceIOData::usePar( const IOPar& iop )
{
    clear();
    if ( iop.hasKey(sKeyOrigin()) )
    {
	BinID origin, step;
	int n1 = 0, n2 = 0, nrattr = 0;
	if ( !iop.get(sKeyOrigin(),origin) || !iop.get(sKeyStep(),step)
	  || !iop.get(sKeySize(),n1,n2) || n1 < 0 || n2 < 0
	  || step.inl() == 0 || step.crl() == 0
	  || (iop.hasKey(sKeyNrAttribs())
	      && (!iop.get(sKeyNrAttribs(),nrattr) || nrattr < 0)) )
	    return false;
	rg.start_ = origin;
	rg.step_ = step;
	// The size counts positions, so origin 100, step 2 and size 5 end at 108. Size 0 gives stop
	// equal to origin, just as size 1 does.
	rg.stop_ = BinID( origin.inl() + (n1>0 ? n1-1 : 0)*step.inl(),
			  origin.crl() + (n2>0 ? n2-1 : 0)*step.crl() );
	rg.normalise();
	for ( int i=0; i<nrattr; i++ )
	{
	    BufferString nm;
	    if ( !iop.get(sKeyAttribName(i),nm) ) return false;
	    valnames.add( nm );
	}
	return true;
    }
    if ( iop.hasKey(sKeyNrLines()) )
    {
	int nrlines = 0;
	if ( !iop.get(sKeyNrLines(),nrlines) || nrlines < 0 )
	    return false;
	for ( int i=0; i<nrlines; i++ )
	{
	    int gid = 0;
	    if ( !iop.get(sKeyLine(i,"GeomID"),gid) ) return false;
	    BufferString nm;
	    // Name and trace range are optional, but one item is added to each list per line to keep
	    // the three parallel.
	    iop.get( sKeyLine(i,"Name"), nm );
	    StepInterval<int> trcrg;
	    iop.get( sKeyLine(i,"Trace Range"), trcrg );
	    geomids.add( Pos::GeomID(gid) );
	    linenames.add( nm );
	    trcranges.add( trcrg );
	}
	return true;
    }
    if ( iop.hasKey(sKeyNrSticks()) )
	return iop.get( sKeyNrSticks(), nrsticks ) && nrsticks >= 0;
    return false;
}

} // namespace EM
