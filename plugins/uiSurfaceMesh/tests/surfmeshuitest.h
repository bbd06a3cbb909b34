/*
 * Gives the tests a small synthetic survey on disk, with short ways to storage contexts, line IDs
 * and "block.key" parameters. A test passes a set-up such as smallDemo's to makeDemo before it
 * looks up lines.
 */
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
    // Set before the build, so the caller can remove the directory even when building fails.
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
    // 25 inlines by 31 crosslines make 775 nodes; the other settings keep their defaults.
    su.inlrg_ = StepInterval<int>( 100, 124, 1 );
    su.crlrg_ = StepInterval<int>( 300, 330, 1 );
    return su;
}

inline Pos::GeomID lineID( const char* nm )
{ return Survey::GM().getGeomID( nm ); }

using OrvTest::store2DHorizon;

// Value of "block.key", empty when absent.
inline BufferString val( const IOPar& iop, const char* block, const char* key )
{
    const char* v = iop.find( IOPar::compKey(block,key) );
    return BufferString( v ? v : "" );
}

// Tells an absent key from one with an empty value, which val returns alike.
inline bool has( const IOPar& iop, const char* block, const char* key )
{ return iop.hasKey( IOPar::compKey(block,key) ); }

} // namespace SurfMeshTest
