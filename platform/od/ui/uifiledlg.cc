/*
 * Carries a file request to the interaction driver and the answer back. go() clears the old answer
 * and hands this object to the driver; setChosen stores the paths, and fileName or fileNames read
 * them afterwards. The default extension is added on reading, not on storing.
 */
#include "uifiledlg.h"
#include "uiinteraction.h"
#include "filepath.h"

uiFileDialog::uiFileDialog( uiParent* p, bool forread, const char* fnm,
			    const char* filt, const uiString& capt )
    : parent_(p), forread_(forread)
    , mode_(forread ? ExistingFile : AnyFile)
    , fname_(fnm), filter_(filt), caption_(capt)
{
    if ( caption_.isEmpty() )
	caption_ = forread ? uiString("Open file") : uiString("Save file");
    if ( !fname_.isEmpty() )
    {
	const FilePath fp( fname_.buf() );
	if ( fp.isAbsolute() && fp.nrLevels() > 1 )
	    dir_ = fp.pathOnly();
    }
}

// The delegated constructor picks between AnyFile and ExistingFile, so the body sets the real
// mode.
uiFileDialog::uiFileDialog( uiParent* p, Mode m, const char* fnm,
			    const char* filt, const uiString& capt )
    : uiFileDialog(p,m==ExistingFile||m==ExistingFiles,fnm,filt,capt)
{ mode_ = m; }

int uiFileDialog::go()
{
    chosen_.setEmpty();
    return uiDriver().runFileDialog( *this ) && !chosen_.isEmpty() ? 1 : 0;
}

void uiFileDialog::setChosen( const BufferStringSet& c )
{
    chosen_.setEmpty();
    for ( const auto& f : c )
    {
	if ( f.isEmpty() ) continue;
	FilePath fp( f.buf() );
	// With dir_ "/data", "a.txt" is stored as /data/a.txt; absolute names keep their folder.
	if ( !fp.isAbsolute() && !dir_.isEmpty() )
	    fp = FilePath( dir_.buf(), f.buf() );
	chosen_.add( fp.fullPath() );
    }
}

BufferString uiFileDialog::fileName() const
{
    if ( chosen_.isEmpty() ) return BufferString();
    BufferString fnm = chosen_.first();
    if ( !forread_ && !defext_.isEmpty() && mode_ != Directory
      && mode_ != DirectoryOnly )
    {
	FilePath fp( fnm.buf() );
	if ( fp.extension().isEmpty() )
	{
	    BufferString ext = defext_;
	    // ".txt" and "txt" both reach setExtension as "txt".
	    if ( ext.startsWith(".") ) ext = BufferString( ext.buf()+1 );
	    fp.setExtension( ext.buf() );
	    fnm = fp.fullPath();
	}
    }
    return fnm;
}

void uiFileDialog::fileNames( BufferStringSet& fnms ) const
{
    fnms.setEmpty();
    // A single name goes through fileName() to get the default extension; several are copied as
    // stored.
    if ( chosen_.size() == 1 ) { fnms.add( fileName() ); return; }
    fnms.add( chosen_ );
}
