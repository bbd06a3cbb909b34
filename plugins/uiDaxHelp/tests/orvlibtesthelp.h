#pragma once
// Small surveys and stored objects for the selection groups' tests.

#include "uitesthelp.h"
#include "demosurvey.h"
#include "emhorizon2d.h"
#include "emmanager.h"
#include "emobject.h"
#include "errmsg.h"
#include "file.h"
#include "ioman.h"
#include "pickset.h"
#include "ptrman.h"
#include "refcount.h"
#include "surveyfixture.h"
#include "survgeom2d.h"

namespace OrvTest
{

// A demo survey of 25 x 31 bins, with the 2D and 3D parts asked for.
inline bool makeDemoSurvey( bool with2d, bool with3d, BufferString& err )
{
    Synth::DemoSetup su;
    su.inlrg_ = StepInterval<int>( 100, 124, 1 );
    su.crlrg_ = StepInterval<int>( 300, 330, 1 );
    su.with2d_ = with2d;
    su.with3d_ = with3d;
    Synth::DemoSurvey demo( su );
    const BufferString root = File::makeTempDir( "orvlibgrp" );
    if ( demo.build(root,"Demo") )
	return true;
    err = demo.errMsg();
    return false;
}

// An empty survey of the type, without any stored object.
inline bool makeEmptySurvey( SurveyInfo::SurvType typ, BufferString& err )
{
    SurveyInfo si;
    si.setRanges( StepInterval<int>(1,50,1), StepInterval<int>(1,60,1),
		  StepInterval<float>(0.f,1.f,0.004f) );
    si.setSurvDataType( typ );
    const BufferString root = File::makeTempDir( "orvlibgrp" );
    return Survey::createAndSetSurvey( root, "Empty", si, err );
}

// Stores an earth-model object under a new entry; its key, or undefined.
template <class T>
inline MultiID storeEMObject( T* obj, const IOObjContext& ctxt, const char* nm )
{
    RefMan<T> keep( obj );
    PtrMan<IOObj> ioobj = IOM().createEntry( ctxt, nm );
    if ( !ioobj ) return MultiID::udf();
    obj->setMultiID( ioobj->key() );
    obj->setName( nm );
    uiString msg;
    return obj->storeToEntry(msg) ? ioobj->key() : MultiID::udf();
}

// A stored 2D horizon on the given lines of the survey, Z 0.5 on their
// traces; the lines' trace ranges reach extratrcs beyond their geometries.
inline MultiID store2DHorizon( const char* nm, const BufferStringSet& lines,
			       int extratrcs=0 )
{
    auto* hor = dynamic_cast<EM::Horizon2D*>(
		EM::EMM().createTempObject(EM::Horizon2D::typeStr()) );
    if ( !hor ) return MultiID::udf();
    for ( const auto& lnm : lines )
    {
	const Pos::GeomID gid = Survey::GM().getGeomID( lnm );
	const auto* geom = Survey::GM().getGeometry( gid )->as2D();
	const StepInterval<int> rg = geom->trcNrRange();
	hor->geometry().addLine( gid, StepInterval<int>(rg.start,
				 rg.stop+extratrcs,rg.step), lnm.buf() );
	for ( int trc=rg.start; trc<=rg.stop; trc+=rg.step )
	    hor->setZ( gid, trc, 0.5f );
    }
    return storeEMObject( hor, EMHorizon2DTranslatorGroup::ioContext(), nm );
}

// A stored pick set of three locations, a polygon or not.
inline MultiID storePickSet( const char* nm, bool polygon )
{
    RefMan<Pick::Set> ps = new Pick::Set( nm );
    ps->setIsPolygon( polygon );
    ps->add( Pick::Location(0,0,0) );
    ps->add( Pick::Location(100,0,0) );
    ps->add( Pick::Location(0,100,0) );
    PtrMan<IOObj> ioobj = IOM().createEntry(
			PickSetTranslatorGroup::ioContext(), nm );
    if ( !ioobj ) return MultiID::udf();
    uiString msg;
    return PickSetTranslator::store(*ps,ioobj,msg) ? ioobj->key()
						  : MultiID::udf();
}

inline MultiID keyOf( const char* nm, const IOObjContext& ctxt )
{
    PtrMan<IOObj> ioobj = IOM().getLocal( nm, ctxt.trgroup_ );
    return ioobj ? ioobj->key() : MultiID::udf();
}

} // namespace OrvTest
