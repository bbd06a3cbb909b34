#pragma once
// File choice through the interaction driver (non-native Qt dialog).

#include "uimod.h"
#include "callback.h"
#include "uistring.h"

class uiParent;

class mExpUi uiFileDialog : public CallBacker
{ mODTextTranslationClass(uiFileDialog)
public:
    enum Mode		{ AnyFile=0, ExistingFile=1, Directory=2,
			  ExistingFiles=3, DirectoryOnly=4 };

			uiFileDialog(uiParent*,bool forread,
				     const char* fname=nullptr,
				     const char* filter=nullptr,
				     const uiString& caption=uiString());
			uiFileDialog(uiParent*,Mode,
				     const char* fname=nullptr,
				     const char* filter=nullptr,
				     const uiString& caption=uiString());

    // Accepted (a file chosen).
    int			go();
    // Full path; on write, the default extension is added to a name
    // without one.
    BufferString	fileName() const;
    void		fileNames(BufferStringSet&) const;

    void		setDirectory( const char* d )	{ dir_ = d; }
    void		setDefaultExtension( const char* e ) { defext_ = e; }
    void		setMode( Mode m )		{ mode_ = m; }
    void		setSelectedFilter( const char* f ) { selfilter_ = f; }
    void		setAllowAllExts( bool yn )	{ allowallexts_ = yn; }

    bool		forRead() const		{ return forread_; }
    Mode		mode() const		{ return mode_; }
    const uiString&	caption() const		{ return caption_; }
    const BufferString&	filter() const		{ return filter_; }
    const BufferString&	directory() const	{ return dir_; }
    const BufferString&	defaultExtension() const { return defext_; }
    const BufferString&	startName() const	{ return fname_; }
    uiParent*		parent() const		{ return parent_; }

    // Set by the driver.
    void		setChosen(const BufferStringSet&);
    // "Text (*.ext)" from a filter entry.
    static BufferString	sAllFilesSelection()	{ return "All files (*)"; }

protected:
    uiParent*		parent_;
    bool		forread_;
    Mode		mode_;
    BufferString	fname_;
    BufferString	filter_;
    BufferString	selfilter_;
    uiString		caption_;
    BufferString	dir_;
    BufferString	defext_;
    bool		allowallexts_ = true;
    BufferStringSet	chosen_;
};
