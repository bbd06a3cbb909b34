/*
 * Deep-copies sets of random lines and moves them between memory and a keyed text file. Storing
 * flattens each line into numbered entries and hands these to ObjFile; retrieving reads the same
 * entries back into a local set, which replaces the caller's set only after every check has
 * passed. Both directions first require a data store entry of the matching group, and report
 * failures through the error text.
 */
#include "randomline.h"
#include "emobjfile.h"
#include "ioman.h"
#include "ptrman.h"

namespace Geometry
{

RandomLineSet::RandomLineSet( const RandomLineSet& o )
{ *this = o; }

RandomLineSet& RandomLineSet::operator=( const RandomLineSet& o )
{
    // Without this test, assigning a set to itself would delete its lines before copying them.
    if ( this == &o ) return *this;
    deepErase( lines_ );
    for ( const RandomLine* rl : o.lines_ )
	lines_.add( new RandomLine(*rl) );
    pars_ = o.pars_;
    return *this;
}

RandomLineSet::~RandomLineSet()
{ deepErase( lines_ ); }

} // namespace Geometry


static const char* sRdlFileType = "Random Line Set";

// Shared by store and retrieve, so a change here makes existing files unreadable.
static BufferString lineKey( int i, const char* k )
{ return IOPar::compKey( IOPar::compKey("Line",i), k ); }

bool RandomLineSetTranslator::store( const Geometry::RandomLineSet& rls,
				     const IOObj* ioobj, uiString& err )
{
    if ( !ioobj )
	{ err = tr("RandomLineSetTranslator::store - no data store entry");
	  return false; }
    const BufferString fnm = ioobj->mainFileName();
    const BufferString what( "RandomLineSetTranslator::store - cannot write"
		" random line set '", ioobj->name(), "' to '" );
    if ( ioobj->group() != RandomLineSetTranslatorGroup::sGroupName() )
    {
	err = uiString( BufferString(what,fnm,"': the entry holds '")
			.add(ioobj->group()).add("'") );
	return false;
    }
    IOPar iop;
    iop.set( "Nr Lines", rls.size() );
    for ( int i=0; i<rls.size(); i++ )
    {
	const Geometry::RandomLine& rl = *rls.get( i );
	iop.set( lineKey(i,"Name"), rl.name() );
	iop.set( lineKey(i,"Z Range"), rl.zRange() );
	TypeSet<int> nodes;
	for ( const BinID& b : rl.nodes() )
	{
	    // One undefined node refuses the whole set. Nothing has been written at this point, so an
	    // existing file is left alone.
	    if ( b.isUdf() )
	    {
		err = uiString( BufferString(what,fnm,"': line '",rl.name())
				.add("' has an undefined node") );
		return false;
	    }
	    // Nodes are stored as inline, crossline pairs: (100,200) and (110,200) become 100 200 110
	    // 200 with "Nr Nodes" 2, and retrieve insists on exactly 4 values.
	    nodes.add( b.inl() ); nodes.add( b.crl() );
	}
	iop.set( lineKey(i,"Nr Nodes"), rl.nrNodes() );
	iop.set( lineKey(i,"Nodes"), nodes );
    }
    iop.mergeComp( rls.pars(), "Pars" );
    BufferString wrerr;
    if ( !ObjFile::write(fnm.buf(),sRdlFileType,iop,std::string(),wrerr) )
	{ err = uiString( BufferString(what,fnm,"': ",wrerr) ); return false; }
    IOM().setDataComplete( ioobj->key() );
    return true;
}

bool RandomLineSetTranslator::retrieve( Geometry::RandomLineSet& rls,
					const IOObj* ioobj, uiString& err )
{
    if ( !ioobj )
	{ err = tr("RandomLineSetTranslator::retrieve - no data store entry");
	  return false; }
    const BufferString fnm = ioobj->mainFileName();
    const BufferString what( "RandomLineSetTranslator::retrieve - cannot"
		" read random line set '", ioobj->name(), "' from '" );
    auto fail = [&]( const char* why )
    { err = uiString( BufferString(what,fnm,"': ",why) ); return false; };
    if ( ioobj->group() != RandomLineSetTranslatorGroup::sGroupName() )
	return fail( BufferString("the entry holds '",ioobj->group(),"'") );

    IOPar iop;
    std::string payload;
    BufferString rderr;
    if ( !ObjFile::read(fnm.buf(),sRdlFileType,iop,&payload,rderr) )
	return fail( rderr );
    int nrlines = -1;
    if ( !iop.get("Nr Lines",nrlines) || nrlines < 0 )
	return fail( "damaged number of lines" );
    Geometry::RandomLineSet res;
    for ( int i=0; i<nrlines; i++ )
    {
	auto* rl = new Geometry::RandomLine;
	// Added before it is filled, so that the destructor of res frees the line on an early return.
	res.addLine( rl );
	BufferString nm;
	int nrnodes = -1;
	TypeSet<int> nodes;
	// A line without nodes is accepted and needs no "Nodes" entry.
	if ( !iop.get(lineKey(i,"Name"),nm)
	  || !iop.get(lineKey(i,"Nr Nodes"),nrnodes) || nrnodes < 0
	  || (nrnodes > 0 && (!iop.get(lineKey(i,"Nodes"),nodes)
			      || nodes.size() != 2*nrnodes)) )
	    return fail( BufferString("damaged line ",i) );
	rl->setName( nm );
	Interval<float> zrg;
	// The Z range is optional: without it the line keeps the range it was constructed with.
	if ( iop.get(lineKey(i,"Z Range"),zrg) )
	    rl->setZRange( zrg );
	for ( int n=0; n<nrnodes; n++ )
	{
	    const BinID b( nodes[2*n], nodes[2*n+1] );
	    if ( b.isUdf() )
		return fail( BufferString("damaged node ",n," of line ")
			     .add(i) );
	    rl->addNode( b );
	}
    }
    PtrMan<IOPar> pars = iop.subselect( "Pars" );
    if ( pars ) res.pars() = *pars;
    rls = res;
    return true;
}
