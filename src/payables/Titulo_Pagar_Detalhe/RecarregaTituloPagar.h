#pragma once
// The payable editor's store and reload around the rows of a payable that commit on their own.
// The reload: after the database changed the payable (an occurrence of a type
// that updates the payable was added or removed), the row under the editor takes the stored
// values again. Nothing is written: the row ends as read, without a pending change.

namespace payables {

struct ContextoEditorTitulo;

// Puts the stored payable's columns (with its species code and its net and updated values of
// today) into the current row of the list form's Q_TituloPagar, by its key, and reopens the
// editor's cost lines (also when the reading fails). An edit in progress is dropped: the callers
// store the payable before the change that makes them reload. The row is left in browse state; a
// payable still being inserted is left as it is.
void RecarregaTituloPagar(ContextoEditorTitulo& contexto);

// Stores the payable before a row of its own is written (an occurrence, an attachment), as the
// editor's save does, with its tabs' pending rows: inside the caller's unit of work, whose commit
// makes both durable. Without an editor (a road without the screen) the payable alone is written.
void GravaTituloDoEditor(ContextoEditorTitulo& contexto);

} // namespace payables
