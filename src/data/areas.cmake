# The areas of src/data and the areas of src/data each one includes, read by the check
# tests/layer_areas.cmake (ctest: data_area_includes). An area is a folder under src/data/ with
# its sub-folders; every folder is one. The check refuses an include of another area's header
# ("data/<other>/...") that its area does not name here, a folder that is not declared, and two
# areas that name each other. `store` is the repository (PosRepository, its areas and what they
# write through) and sits below the areas of operations over it (orders, stock, catalogue, ...);
# nothing under store includes them.
#
# A new area: its folder and one line, naming the areas of src/data it includes:
#     vexlo_area(<area> USES <area> ...)
# The layers below (core, local_core, base) need no naming. All areas build into vexlo_data.
vexlo_area(admin USES net)
vexlo_area(agri)
vexlo_area(audit USES net)
vexlo_area(auth USES net)
vexlo_area(catalogue USES docstore store)
vexlo_area(display USES store)
vexlo_area(docstore USES store)
vexlo_area(documents USES net runtime store)
vexlo_area(expenses USES store)
vexlo_area(images USES net)
vexlo_area(kitchen)
vexlo_area(membership USES shift store)
vexlo_area(net)
vexlo_area(online USES store storefront)
vexlo_area(orders USES runtime store tables)
vexlo_area(print USES store)
vexlo_area(promotions USES store)
vexlo_area(purchasing)
vexlo_area(rent USES orders store)
vexlo_area(reports USES docstore expenses orders store)
vexlo_area(runtime USES audit auth docstore images store sync)
vexlo_area(shift USES store)
vexlo_area(shop USES store)
vexlo_area(staff USES audit docstore net store sync)
vexlo_area(stock USES audit catalogue docstore store sync)
vexlo_area(store USES audit images sync)
vexlo_area(storefront USES store)
vexlo_area(sync USES net)
vexlo_area(tables USES store)
vexlo_area(tickets USES net orders store)
