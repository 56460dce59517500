// The unit that compiles a test folder's precompiled header; it has no code.
