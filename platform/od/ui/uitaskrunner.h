#pragma once
// Runs a task with a progress dialog and a Cancel button (through the
// interaction driver; tests script cancels).

#include "uimod.h"
#include "task.h"

class uiParent;

class mExpUi uiTaskRunner : public TaskRunner
{ mODTextTranslationClass(uiTaskRunner)
public:
			uiTaskRunner(uiParent*,bool dispmsgonerr=true);
			uiTaskRunner(uiParent*,const uiString& caption,
				     bool dispmsgonerr=true);

    // False on failure or cancel; a failure's message is shown when asked.
    bool		execute(Task&) override;
    void		setCaption( const uiString& c )	{ caption_ = c; }
    const uiString&	caption() const		{ return caption_; }
    uiParent*		parent() const		{ return parent_; }
    bool		displaysMsgOnError() const { return dispmsgonerr_; }
    // The driver's verdict of the last run.
    void		setCancelled( bool yn )	{ cancelled_ = yn; }
    int			nrRuns() const		{ return nrruns_; }

protected:
    uiParent*		parent_;
    bool		dispmsgonerr_;
    uiString		caption_;
    int			nrruns_ = 0;
};
