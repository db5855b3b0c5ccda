#pragma once
// Removing what the record's entries name: the task records (in reverse order of creation), the
// start-menu and desktop links, and the class keys the associations left for the end.

// Every task record, newest first.
void RemoveTaskRecords();

// The links the record's [StartMenu] group and DesktopIcon name, then the start-menu folder and
// its parents up to the Programs folder while they are empty.
void RemoveStartMenuAndDesktopLinks();

// The programs' class keys of removed associations, when they still start the product's program.
void RemoveAssociationPrograms();
