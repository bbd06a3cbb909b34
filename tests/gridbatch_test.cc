// od_batch grid under a memory limit (ulimit -v): a grid that fits the size
// cap but not the memory fails with a message, printed once, and stores
// nothing; a grid beyond the size cap is refused the same way. An existing
// output horizon is replaced only when asked to.

#include "emhorizon3d.h"
#include "emioobjinfo.h"
#include "file.h"
#include "filepath.h"
#include "ioman.h"
#include "iopar.h"
#include "ptrman.h"
#include "runcommand.h"
#include "surveyfixture.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <string>

namespace
{

using testutil::runCommand;

size_t count( const std::string& txt, const std::string& what )
{
    size_t nr = 0;
    for ( size_t pos=txt.find(what); pos!=std::string::npos;
	  pos=txt.find(what,pos+1) )
	nr++;
    return nr;
}

// A survey "G" of nrlines x nrlines in a new data root, with a flat 3D
// horizon "In" over [first, first+10] in both directions.
void makeSurvey( BufferString& root, int nrlines, int first, MultiID& horid )
{
    root = File::makeTempDir( "gridbatch" );
    SurveyInfo si;
    si.setName( "Grid batch" );
    si.setRanges( StepInterval<int>(1,nrlines,1),
		  StepInterval<int>(1,nrlines,1),
		  StepInterval<float>(0.f,2.f,0.004f) );
    si.setWorkRanges( si.inlRange(), si.crlRange(), si.zRange() );
    BufferString err;
    ASSERT_TRUE( Survey::createAndSetSurvey(root,"G",si,err) ) << err.buf();
    RefMan<EM::Horizon3D> hor = EM::Horizon3D::createWithConstZ( 1.f,
	TrcKeySampling(BinID(first,first),BinID(first+10,first+10),
		       BinID(1,1)) );
    ASSERT_TRUE( hor );
    PtrMan<IOObj> ioobj = IOM().createEntry(
		EMHorizon3DTranslatorGroup::ioContext(), "In" );
    ASSERT_TRUE( ioobj );
    horid = ioobj->key();
    hor->setMultiID( horid );
    PtrMan<Executor> saver = hor->saver();
    ASSERT_TRUE( saver && saver->execute() );
}

} // namespace


TEST( GridBatch, BeyondMemoryAndBeyondTheCap )
{
    BufferString root, err;
    MultiID horid;
    makeSurvey( root, 50000, 100, horid );
    if ( HasFatalFailure() ) return;

    const struct { const char* name; int last; const char* why; } cases[] = {
	// 144 million nodes: the grid fits in 1.2 GB, its list of nodes not
	{ "beyond memory", 12000, "not enough memory for a grid of 144000000 "
				  "nodes" },
	{ "beyond the cap", 46341, "grid size out of range: 2147488281 nodes" },
    };
    for ( const auto& cs : cases )
    {
	SCOPED_TRACE( cs.name );
	IOPar par;
	par.set( "Survey.DataRoot", root.buf() );
	par.set( "Survey.Name", "G" );
	par.set( "Input.Version", "7.0.0" );
	par.set( "Input.3DHorizonID", horid );
	par.set( "Input.InlRange", 100, 110, 1 );
	par.set( "Input.CrlRange", 100, 110, 1 );
	par.set( "Input.ContourPolyNr", 0 );
	par.set( "GridDef.Version", "7.0.0" );
	par.set( "GridDef.ScopeType", 0 );
	par.set( "GridDef.Type", "Range" );
	par.set( "GridDef.InlRange", 1, cs.last, 1 );
	par.set( "GridDef.CrlRange", 1, cs.last, 1 );
	par.set( "GridDef.Method", "Nearest Neighbour" );
	par.set( "Output.Name", "Out" );
	const BufferString parfnm = FilePath( root.buf(), "grid.par" )
					.fullPath();
	ASSERT_TRUE( par.write(parfnm.buf(),nullptr) );

	int status = 0;
	const std::string out = runCommand( std::string("ulimit -v 1200000; ")
		+ ORV_BIN_DIR + "/od_batch grid '" + parfnm.buf() + "'",
		status );
	EXPECT_NE( status, 0 ) << out;
	EXPECT_EQ( count(out,cs.why), 1u ) << out;
	ASSERT_TRUE( IOM().setSurvey(root.buf(),"G",err) ) << err.buf();
	PtrMan<IOObj> stored = IOM().getLocal( "Out",
				EMHorizon3DTranslatorGroup::sGroupName() );
	EXPECT_FALSE( stored );
    }
    File::removeDir( root.buf() );
}


TEST( GridBatch, ExistingOutputIsReplacedOnlyWithOverwrite )
{
    BufferString root, err;
    MultiID horid;
    makeSurvey( root, 40, 10, horid );
    if ( HasFatalFailure() ) return;

    // Two runs over different areas: the second one's horizon is smaller
    auto parFor = [&]( int last ) {
	IOPar par;
	par.set( "Survey.DataRoot", root.buf() );
	par.set( "Survey.Name", "G" );
	par.set( "Input.Version", "7.0.0" );
	par.set( "Input.3DHorizonID", horid );
	par.set( "Input.InlRange", 10, 20, 1 );
	par.set( "Input.CrlRange", 10, 20, 1 );
	par.set( "Input.ContourPolyNr", 0 );
	par.set( "GridDef.Version", "7.0.0" );
	par.set( "GridDef.ScopeType", 0 );
	par.set( "GridDef.Type", "Range" );
	par.set( "GridDef.InlRange", 10, last, 1 );
	par.set( "GridDef.CrlRange", 10, last, 1 );
	par.set( "GridDef.Method", "Nearest Neighbour" );
	const BufferString fnm = FilePath( root.buf(),
		BufferString("grid",last,".par").buf() ).fullPath();
	EXPECT_TRUE( par.write(fnm.buf(),nullptr) );
	return fnm;
    };
    const BufferString big = parFor( 20 ), small = parFor( 15 );
    const std::string batch = std::string( ORV_BIN_DIR ) + "/od_batch grid '";
    int status = -1;
    std::string out = runCommand( batch + big.buf() + "' --output Out",
				  status );
    ASSERT_EQ( status, 0 ) << out;
    EXPECT_NE( out.find("inlines 10-20"), std::string::npos ) << out;

    out = runCommand( batch + small.buf() + "' --output Out", status );
    EXPECT_NE( status, 0 ) << out;
    EXPECT_NE( out.find("a horizon named 'Out' exists already"),
	       std::string::npos ) << out;

    out = runCommand( batch + small.buf() + "' --output Out --overwrite",
		      status );
    EXPECT_EQ( status, 0 ) << out;
    EXPECT_NE( out.find("inlines 10-15"), std::string::npos ) << out;

    ASSERT_TRUE( IOM().setSurvey(root.buf(),"G",err) ) << err.buf();
    PtrMan<IOObj> stored = IOM().getLocal( "Out",
				EMHorizon3DTranslatorGroup::sGroupName() );
    ASSERT_TRUE( stored );
    EM::IOObjInfo info( stored->key() );
    EXPECT_EQ( info.getInlRange().stop, 15 );
    File::removeDir( root.buf() );
}
