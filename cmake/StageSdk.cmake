# The plug-in folder of the run-time tree, bin/SDK: the catalogue SDKInfo.xml,
# the plug-ins it names and the libraries they need. Each library finds the
# others through $ORIGIN alone, so the folder works wherever the tree is
# copied, without LD_LIBRARY_PATH. Included last, when every target exists.
foreach(lib LinkCore KQSDK FrameDeck ChunkSieve CodecBridge PlayApiDeck)
  if(TARGET ${lib})
    set_target_properties(${lib} PROPERTIES
      LIBRARY_OUTPUT_DIRECTORY ${WD_SDK_DIR}
      BUILD_RPATH_USE_ORIGIN ON)
  endif()
endforeach()

# The network plug-in of the system's own device family (fac 0), whose streams
# play plug-in 0 decodes. It is listed once libKQSDK is built: a catalogue
# entry whose library is missing would only be left out at run time.
set(WD_NETSDK_NUMBER 0)
set(WD_NETSDK_ENTRIES "")
if(TARGET KQSDK)
  set(WD_NETSDK_NUMBER 1)
  string(CONCAT WD_NETSDK_ENTRIES
    "\n    <NetSDKName path=\"libKQSDK.so\" fac=\"0\" Dirpath=\".\" Info=\"KQ\" decode=\"0\">"
    "\n      <Filepath path=\"libLinkCore.so\"/>"
    "\n    </NetSDKName>")
endif()
configure_file(${CMAKE_SOURCE_DIR}/resources/SDK/SDKInfo.xml.in ${WD_SDK_DIR}/SDKInfo.xml @ONLY)
