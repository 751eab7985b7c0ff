/* The decorated export names of an image plug-in, as aliases of the plain ones (GNU gold). */
"?LibLoadImage@@YGHPAD0PAUTImageContainer@@@Z" = LibLoadImage;
"?LibSaveImage@@YGHPAD0PAUTImageContainer@@@Z" = LibSaveImage;
"?LibFreeImage@@YGHPAUTImageContainer@@@Z" = LibFreeImage;
"?LibGetLoadFilter@@YGPADXZ" = LibGetLoadFilter;
"?LibGetSaveFilter@@YGPADXZ" = LibGetSaveFilter;
