#pragma once
// The workbench windows' tool bars, each made from a table of entries: the
// icon, the text and the window's operation; a null icon is a separator.

#include "uiaction.h"

template <class W>
struct LineGapToolEntry
{
    const char*	icon_;
    uiString	(*text_)();
    void	(W::*cb_)(CallBacker*);
};

template <class W>
inline void fillLineGapToolBar( uiToolBar& tb, W& win,
				const LineGapToolEntry<W>* entries, int nr )
{
    for ( int idx=0; idx<nr; idx++ )
    {
	const LineGapToolEntry<W>& ent = entries[idx];
	if ( !ent.icon_ )
	    { tb.addSeparator(); continue; }
	tb.insertAction( MenuItem(ent.text_(),
		CallBack(&win,static_cast<CallBackFunction>(ent.cb_)),
		ent.icon_) );
    }
}
