/*
 * Finds out what kind of earth-model object a data store entry holds and what its stored header
 * says. Each constructor ends in init(), which maps the entry's group to a type, reads the header
 * and sets either ok_ or an error text. The getters answer from that one reading, so they do not
 * notice later changes to the stored object.
 */
#include "emioobjinfo.h"
#include "emfault3d.h"
#include "emhorizon2d.h"
#include "emhorizon3d.h"
#include "emobjfile.h"
#include "ioman.h"

namespace EM
{

IOObjInfo::IOObjInfo( const MultiID& key )
    : ioobj_(IOM().get(key))
{ init(); }

IOObjInfo::IOObjInfo( const IOObj* ioobj )
    : ioobj_(ioobj ? ioobj->clone() : nullptr)
{ init(); }

// The copy reads the header anew, so it can differ from its source if the stored object changed in
// between.
IOObjInfo::IOObjInfo( const IOObjInfo& o )
    : ioobj_(o.ioobj_ ? o.ioobj_->clone() : nullptr)
{ init(); }

IOObjInfo::~IOObjInfo()
{ delete ioobj_; }

void IOObjInfo::init()
{
    ok_ = false;
    sd_.clear();
    if ( !ioobj_ )
	{ errmsg_ = tr("IOObjInfo - no data store entry"); return; }
    const BufferString& grp = ioobj_->group();
    const char* ftype = nullptr;
    // EM:: is needed to reach the class, as plain Horizon3D is an enum value here.
    if ( grp == EM::Horizon3D::typeStr() )
	{ type_ = Horizon3D; ftype = "Horizon3D"; }
    else if ( grp == EM::Horizon2D::typeStr() )
	{ type_ = Horizon2D; ftype = "Horizon2D"; }
    else if ( grp == EM::Fault3D::typeStr() )
	{ type_ = Fault; ftype = "Fault"; }
    else if ( grp == EM::FaultStickSet::typeStr() )
	{ type_ = FaultStickSet; ftype = "Fault Stick Set"; }
    else
    {
	errmsg_ = uiString( BufferString("IOObjInfo - '",ioobj_->name(),
			    "' is not an earth-model object") );
	return;
    }
    const BufferString fnm = ioobj_->mainFileName();
    IOPar hdr;
    BufferString err;
    // type_ is already set by now, so it can be known while ok_ is false; the getters therefore
    // test ok_ as well.
    if ( !ObjFile::readHeader(fnm.buf(),ftype,hdr,err) )
    {
	errmsg_ = uiString( BufferString("IOObjInfo - cannot read '",
			    ioobj_->name(),"' from '").add(fnm)
			    .add("': ").add(err) );
	return;
    }
    if ( !sd_.usePar(hdr) )
    {
	errmsg_ = uiString( BufferString("IOObjInfo - damaged header of '",
			    ioobj_->name(),"' in '").add(fnm).add("'") );
	sd_.clear();
	return;
    }
    sd_.dbinfo = ioobj_->name();
    ok_ = true;
}

bool IOObjInfo::isOK() const
{ return ok_; }

BufferString IOObjInfo::name() const
{ return ioobj_ ? ioobj_->name() : BufferString(); }

// On failure sd is left alone and err gets the reason found by init().
bool IOObjInfo::getSurfaceData( SurfaceIOData& sd, uiString& err ) const
{
    if ( !ok_ ) { err = errmsg_; return false; }
    sd = sd_;
    return true;
}

bool IOObjInfo::getLineNames( BufferStringSet& nms ) const
{
    if ( !ok_ || type_ != Horizon2D ) return false;
    nms.add( sd_.linenames );
    return true;
}

// The IDs are appended to what the caller's set already holds, so a reused set must be emptied
// first.
bool IOObjInfo::getGeomIDs( TypeSet<Pos::GeomID>& ids ) const
{
    if ( !ok_ || type_ != Horizon2D ) return false;
    ids.append( sd_.geomids );
    return true;
}

bool IOObjInfo::getTrcRanges( TypeSet<StepInterval<int> >& rgs ) const
{
    if ( !ok_ || type_ != Horizon2D ) return false;
    rgs.append( sd_.trcranges );
    return true;
}

bool IOObjInfo::getAttribNames( BufferStringSet& nms ) const
{
    if ( !ok_ || type_ != Horizon3D ) return false;
    nms.add( sd_.valnames );
    return true;
}

StepInterval<int> IOObjInfo::getInlRange() const
{
    if ( !ok_ || type_ != Horizon3D ) return StepInterval<int>::udf();
    return sd_.rg.inlRange();
}

StepInterval<int> IOObjInfo::getCrlRange() const
{
    if ( !ok_ || type_ != Horizon3D ) return StepInterval<int>::udf();
    return sd_.rg.crlRange();
}

} // namespace EM
