// od_batch info: lists a survey's objects with a few facts and checksums, so
// another process can confirm it reads what was written. Every object or
// index entry that cannot be read is named, and makes the status 1.

#include "batchcommand.h"
#include "emfault3d.h"
#include "emhorizon2d.h"
#include "emhorizon3d.h"
#include "emmanager.h"
#include "ioman.h"
#include "pickset.h"
#include "randomline.h"
#include "seisioobjinfo.h"
#include "seistrcreader.h"
#include "survgeom2d.h"
#include "welldata.h"
#include <cmath>
#include <cstdio>

namespace
{
// Opens a survey, walks through its object types in a fixed order and prints a line of facts for
// what it can read. Sums over samples and Z values serve as checksums that another process can
// compare. Failures to read an object do not stop the run: they are printed and added to one
// shared counter, which decides the exit status at the end. The survey has to be set before
// anything is listed, as the print functions use the global managers.
void printSurvey()
{
    const SurveyInfo& si = SI();
    std::printf( "Survey: %s\n", si.name().buf() );
    std::printf( "  Inlines %d-%d step %d, crosslines %d-%d step %d\n",
		 si.inlRange().start, si.inlRange().stop, si.inlStep(),
		 si.crlRange().start, si.crlRange().stop, si.crlStep() );
    // A time survey gets the unit "s"; otherwise the Z domain's own unit string is printed.
    std::printf( "  Z %s-%s step %s (%s)\n",
		 toString(si.zRange().start).c_str(),
		 toString(si.zRange().stop).c_str(),
		 toString(si.zStep()).c_str(),
		 si.zIsTime() ? "s" : si.zDomain().unitStr() );
    const auto* crs = si.getCoordSystem();
    std::printf( "  CRS %s\n", crs ? crs->summary().buf() : "none" );
}

// Shared by printBad() and infoCmd(), which resets it and turns it into the exit status.
int nrbad_ = 0;

// Reports one unreadable item and counts it, after which the caller goes on. Name and reason may
// each be null or empty and are then left out, as for the 2D geometry, which has no name.
void printBad( const char* what, const char* nm, const char* why )
{
    const BufferString name = nm && *nm ? BufferString(" '",nm,"'")
					: BufferString();
    std::printf( "  %s%s: cannot read%s%s\n", what, name.buf(),
		 why && *why ? ": " : "", why ? why : "" );
    nrbad_++;
}

// Sum of the absolute sample values: one number that changes with any value.
void printSeismic( const IOObj& obj )
{
    SeisTrcReader rdr( &obj );
    if ( !rdr.prepareWork() )
	{ printBad( "Seismic", obj.name(), rdr.errMsg().getFullString() );
	  return; }
    double sum = 0; od_int64 nrtrcs = 0;
    SeisTrc trc;
    // The loop ends at the last trace as well as on an error, so by itself it does not show that
    // all traces were read. The isOK() test below tells the two apart and keeps a partial sum from
    // being printed.
    while ( rdr.get(trc) )
    {
	nrtrcs++;
	for ( int ic=0; ic<trc.nrComponents(); ic++ )
	    for ( int i=0; i<trc.size(); i++ )
		sum += std::abs( trc.get(i,ic) );
    }
    if ( !rdr.isOK() )
	{ printBad( "Seismic", obj.name(), rdr.errMsg().getFullString() );
	  return; }
    std::printf( "  Seismic '%s': %lld traces, abs sum %s\n", obj.name().buf(),
		 (long long)nrtrcs, toString(sum).c_str() );
}

void printHorizon( const IOObj& obj )
{
    // The RefMan keeps the loaded object alive while its values are read.
    RefMan<EM::EMObject> emobj = EM::EMM().loadIfNotFullyLoaded( obj.key() );
    if ( !emobj )
	{ printBad( "Horizon", obj.name(), EM::EMM().errMsg().getFullString() );
	  return; }
    double sum = 0; od_int64 nr = 0;
    if ( auto* h3 = dynamic_cast<EM::Horizon3D*>(emobj.ptr()) )
    {
	const TrcKeySampling hs = h3->range();
	// Visits the whole rectangle of the horizon's range by a running index: 3 inlines and 4
	// crosslines give 12 nodes, and 10 are reported if two of them are undefined.
	for ( od_int64 idx=0; idx<hs.totalNr(); idx++ )
	{
	    const float z = h3->getZ( hs.atIndex(idx) );
	    // The undefined value is a very large number, so adding it even once would drown the sum.
	    if ( !mIsUdf(z) ) { sum += z; nr++; }
	}
	std::printf( "  3D horizon '%s': %lld nodes, %d attributes, Z sum %s\n",
		     obj.name().buf(), (long long)nr, h3->auxdata.nrAuxData(),
		     toString(sum).c_str() );
    }
    else if ( auto* h2 = dynamic_cast<EM::Horizon2D*>(emobj.ptr()) )
    {
	for ( int il=0; il<h2->geometry().nrLines(); il++ )
	{
	    const Pos::GeomID gid = h2->geometry().geomID( il );
	    const StepInterval<int> rg = h2->geometry().colRange( gid );
	    // An undefined range has no usable limits, so the trace loop must not start on it.
	    if ( rg.isUdf() ) continue;
	    for ( int tnr=rg.start; tnr<=rg.stop; tnr+=rg.step )
	    {
		const float z = h2->getZ( gid, tnr );
		if ( !mIsUdf(z) ) { sum += z; nr++; }
	    }
	}
	std::printf( "  2D horizon '%s': %d lines, %lld picks, Z sum %s\n",
		     obj.name().buf(), h2->geometry().nrLines(),
		     (long long)nr, toString(sum).c_str() );
    }
    else if ( auto* flt = dynamic_cast<EM::Fault3D*>(emobj.ptr()) )
	std::printf( "  Fault '%s': %d sticks\n", obj.name().buf(),
		     flt->geometry().nrSticks() );
}

int infoCmd( int argc, char** argv )
{
    // argv[0] is the command itself, so two parameters make an argc of 3.
    if ( argc != 3 )
    {
	std::fprintf( stderr, "Usage: od_batch info DATAROOT SURVEYDIR\n" );
	return 2;
    }
    BufferString err;
    if ( !IOM().setSurvey(argv[1],argv[2],err) )
	{ std::fprintf( stderr, "info: %s\n", err.buf() ); return 1; }
    printSurvey();
    nrbad_ = 0;
    BufferStringSet problems;
    // Index problems count towards the status like unreadable objects, so the run can end with 1
    // even if the objects themselves load.
    if ( !IOM().checkIndexes(problems) )
	for ( const auto& msg : problems )
	    { std::printf( "  %s\n", msg.buf() ); nrbad_++; }

    ManagedObjectSet<IOObj> objs;
    IOM().getEntries( SeisTrcTranslatorGroup::ioContext(), objs );
    IOM().getEntries( SeisTrc2DTranslatorGroup::ioContext(), objs );
    for ( const IOObj* obj : objs ) printSeismic( *obj );
    // The set is reused for the next types; without erase() the seismic entries would be handed to
    // printHorizon() as well.
    objs.erase();

    uiString geomerr;
    // A failure here is counted, but the lines that are known are still listed below.
    if ( !Survey::GM().fetchFrom2DGeom(geomerr) )
	printBad( "2D geometry", "", geomerr.getFullString() );
    BufferStringSet lnms; TypeSet<Pos::GeomID> gids;
    Survey::GM().getList( lnms, gids );
    for ( int il=0; il<lnms.size(); il++ )
    {
	const auto* geom = Survey::GM().getGeometry( gids[il] );
	std::printf( "  2D line '%s': %d positions\n", lnms.get(il).buf(),
		     geom && geom->as2D() ? geom->as2D()->data().size() : 0 );
    }

    IOM().getEntries( EMHorizon3DTranslatorGroup::ioContext(), objs );
    IOM().getEntries( EMHorizon2DTranslatorGroup::ioContext(), objs );
    IOM().getEntries( EMFault3DTranslatorGroup::ioContext(), objs );
    for ( const IOObj* obj : objs ) printHorizon( *obj );
    objs.erase();

    IOM().getEntries( PickSetTranslatorGroup::ioContext(), objs );
    for ( const IOObj* obj : objs )
    {
	RefMan<Pick::Set> ps = new Pick::Set;
	uiString msg;
	// On failure the loop moves on, so one bad entry does not hide those after it.
	if ( !PickSetTranslator::retrieve(*ps,obj,msg) )
	    { printBad( "Pick set", obj->name(), msg.getFullString() );
	      continue; }
	std::printf( "  %s '%s': %d locations\n",
		     ps->isPolygon() ? "Polygon" : "Pick set",
		     obj->name().buf(), ps->size() );
    }
    objs.erase();

    IOM().getEntries( WellTranslatorGroup::ioContext(), objs );
    for ( const IOObj* obj : objs )
    {
	// Asks for all parts of the well, so that track and markers are there to be counted.
	RefMan<Well::Data> wd = Well::MGR().get( obj->key(),
					Well::LoadReqs(Well::All) );
	if ( !wd )
	    { printBad( "Well", obj->name(),
			Well::MGR().errMsg().getFullString() ); continue; }
	std::printf( "  Well '%s': %d track points, %d markers\n",
		     obj->name().buf(), wd->track().size(),
		     wd->markers().size() );
    }
    objs.erase();

    IOM().getEntries( RandomLineSetTranslatorGroup::ioContext(), objs );
    for ( const IOObj* obj : objs )
    {
	Geometry::RandomLineSet rls;
	uiString msg;
	if ( !RandomLineSetTranslator::retrieve(rls,obj,msg) )
	    { printBad( "Random line set", obj->name(), msg.getFullString() );
	      continue; }
	std::printf( "  Random line set '%s': %d lines\n", obj->name().buf(),
		     rls.size() );
    }
    if ( nrbad_ )
	std::printf( "%d object(s) or entries cannot be read\n", nrbad_ );
    // Anything counted gives status 1, so a calling process need not parse the text.
    return nrbad_ ? 1 : 0;
}
}

static Batch::CommandAdder infoadder( "info",
	"info DATAROOT SURVEY    list a survey's objects with checksums",
	infoCmd, 2 );
