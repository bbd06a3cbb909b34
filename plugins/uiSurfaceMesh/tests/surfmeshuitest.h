#pragma once
// Surveys and stored objects for the gridding window's tests.

#include "orvlibtesthelp.h"
#include "demosurvey.h"
#include "emhorizon2d.h"
#include "emhorizon3d.h"
#include "emmanager.h"
#include "iopar.h"
#include "survgeom2d.h"

namespace SurfMeshTest
{

inline const IOObjContext& ctxt2D()
{ return EMHorizon2DTranslatorGroup::ioContext(); }
inline const IOObjContext& ctxt3D()
{ return EMHorizon3DTranslatorGroup::ioContext(); }
inline const IOObjContext& ctxtPS()
{ return PickSetTranslatorGroup::ioContext(); }

// A demo survey in a new data root, made current.
inline bool makeDemo( const Synth::DemoSetup& su, const char* survnm,
		      BufferString& dataroot, BufferString& err )
{
    dataroot = File::makeTempDir( "surfmeshui" );
    Synth::DemoSurvey demo( su );
    if ( demo.build(dataroot,survnm) )
	return true;
    err = demo.errMsg();
    return false;
}

inline Synth::DemoSetup smallDemo()
{
    Synth::DemoSetup su;
    su.inlrg_ = StepInterval<int>( 100, 124, 1 );
    su.crlrg_ = StepInterval<int>( 300, 330, 1 );
    return su;
}

inline Pos::GeomID lineID( const char* nm )
{ return Survey::GM().getGeomID( nm ); }

// A 2D horizon on the given lines of the survey, Z 0.5 everywhere.
inline MultiID store2DHorizon( const char* nm, const BufferStringSet& lines )
{
    auto* hor = dynamic_cast<EM::Horizon2D*>(
		EM::EMM().createTempObject(EM::Horizon2D::typeStr()) );
    if ( !hor ) return MultiID::udf();
    for ( const auto& lnm : lines )
    {
	const Pos::GeomID gid = lineID( lnm );
	const auto* geom = Survey::GM().getGeometry( gid )->as2D();
	const StepInterval<int> rg = geom->trcNrRange();
	hor->geometry().addLine( gid, rg, lnm.buf() );
	for ( int trc=rg.start; trc<=rg.stop; trc+=rg.step )
	    hor->setZ( gid, trc, 0.5f );
    }
    return OrvTest::storeEMObject( hor, ctxt2D(), nm );
}

// Value of "block.key", empty when absent.
inline BufferString val( const IOPar& iop, const char* block, const char* key )
{
    const char* v = iop.find( IOPar::compKey(block,key) );
    return BufferString( v ? v : "" );
}

inline bool has( const IOPar& iop, const char* block, const char* key )
{ return iop.hasKey( IOPar::compKey(block,key) ); }

} // namespace SurfMeshTest
