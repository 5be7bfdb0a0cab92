# Sources of this folder: OSCAREL_CORE_SOURCES needs no display, OSCAREL_GUI_SOURCES is the windows.
