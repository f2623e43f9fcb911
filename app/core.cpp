// Anchor of the main program library; its parts are added by the app folders.
